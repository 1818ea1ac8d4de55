// The words the main window shows, kept in one place so that every screen
// says the same thing the same way.
#pragma once

namespace app::text {

// The window title and, below it, the subtitle.
inline constexpr const char* kWindowTitle = "Wyrmstrike";
inline constexpr const char* kSubtitle = "Orbweave Arcade";

// Labels for the main window's buttons; kClose is also the label of every smaller window's Close
// button, set in AddCloseButton.
inline constexpr const char* kConnect = "Connect";
inline constexpr const char* kConnected = "Connected";
inline constexpr const char* kUnbind = "Unbind";
// The 5000 sats is the same entry price that kEnterQuestion splits as 2000 plus 3000.
inline constexpr const char* kPlay = "Play  5000 sats";
inline constexpr const char* kRecordScore = "Record score";
inline constexpr const char* kWeeklyTopScores = "Weekly top scores";
inline constexpr const char* kHelp = "Help";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kReport = "Report";

// The wallet and balance lines each have a fixed text for no data and a prefix that a value
// follows.
inline constexpr const char* kWalletNotConnected = "Wallet: not connected";
inline constexpr const char* kWalletPrefix = "Wallet: ";
inline constexpr const char* kWalletConnected = "Wallet: connected";
inline constexpr const char* kBalanceNone = "Satchel balance:  -";
inline constexpr const char* kBalancePrefix = "Satchel balance:  ";
// The escape is an ellipsis, shown while the balance is being fetched.
inline constexpr const char* kBalancePending = "Satchel balance:  \u2026";
inline constexpr const char* kBalanceMiss = "Satchel balance:  (WhatsOnChain miss)";
// The pot follows this prefix and takes kBsvSuffix after it, while the last-week line takes
// kLastWeekSuffix in sats.
inline constexpr const char* kPotPrefix = "Current weekly pot:  ";
inline constexpr const char* kPotMiss = "Current weekly pot:  (lookup miss)";
inline constexpr const char* kPotNone = "Current weekly pot:  -";
inline constexpr const char* kBsvSuffix = " BSV";
inline constexpr const char* kLastWeekPrefix = "Last week: ";
// The escape is a middle dot with a space on each side.
inline constexpr const char* kLastWeekSeparator = " \u00b7 ";
inline constexpr const char* kLastWeekSuffix = " sats";

// Status-line texts. StartRun shows kStatusRunKeys, a pause from either PauseRunningRun or the P
// key shows kStatusPaused, a resume shows kStatusBack, and OnRunFinished shows kStatusGameOver.
inline constexpr const char* kStatusStart = "Connect Satchel, then Play.";
inline constexpr const char* kStatusPaused = "Paused.";
inline constexpr const char* kStatusBack = "Back.";
// GameKeyOf maps L to the laser as well as X, but only X is named here.
inline constexpr const char* kStatusRunKeys = "Left / Right move. Space fire. X laser. P pause.";
inline constexpr const char* kStatusGameOver = "Game over. Record this score on-chain (1 sat + network fee).";
inline constexpr const char* kStatusAlreadyWorking = "Already working...";
inline constexpr const char* kStatusUnbindDuringRun = "Finish or close the run before unbinding.";
inline constexpr const char* kStatusUnbound = "Unbound. Connect again to pick a wallet in Satchel.";
inline constexpr const char* kStatusConnected = "Connected. Play when you are funded.";
inline constexpr const char* kStatusConnectFailed = "Connect failed.";
inline constexpr const char* kStatusEntered = "Entered. Blocks incoming.";
// These two end in a space, so any text added after them stays apart from them.
inline constexpr const char* kStatusReportSent = "Report sent. ";
inline constexpr const char* kStatusScoreRecorded = "Score recorded. ";
inline constexpr const char* kStatusPayFailed = "Pay failed.";

// The title used for the update message box.
inline constexpr const char* kUpdateBoxTitle = "Wyrmstrike update";

// Connect, Play and Record score.
inline constexpr const char* kStatusAlreadyConnected = "Already connected. Unbind to pick another wallet.";
inline constexpr const char* kStatusWaitingForSatchel = "Waiting for Satchel to approve...";
inline constexpr const char* kStatusFinishRunFirst = "Finish this run first.";
inline constexpr const char* kStatusConnectWalletFirst = "Connect a Satchel wallet first.";
// Both parts are joined around the paymail domain.
inline constexpr const char* kPublishNameBefore = "Publish a @";  // + paymail domain + kPublishNameAfter
inline constexpr const char* kPublishNameAfter = " name before you play.";
inline constexpr const char* kStatusCheckingIdentity = "Checking this identity with the platform...";
// The 2000 and 3000 together make the 5000 sats shown on the Play button.
inline constexpr const char* kEnterQuestion =
    "Enter Wyrmstrike for 5000 sats?\n\n2000 to the house\n3000 to this week's pot\n\nSatchel will prompt. Three "
    "lives. No continues.";
inline constexpr const char* kStatusPayingEntry = "Paying enter fee in Satchel...";
inline constexpr const char* kStatusPlayFullRun = "Play a full run first.";
inline constexpr const char* kStatusMissingEnterTxid = "Missing enter txid.";
inline constexpr const char* kStatusConnectSameSatchel = "Connect the same Satchel that paid to enter.";
inline constexpr const char* kStatusSigningScore = "Signing the score record...";
// The fee in sats goes between these two parts.
inline constexpr const char* kStatusRecordingScoreBefore = "Recording score on-chain (";
inline constexpr const char* kStatusRecordingScoreAfter = " sats)...";
// Payments above this many satoshis are confirmed in a box first.
inline constexpr int64_t kConfirmAboveSats = 1000;
// The unplayed entry's transaction id goes between the two parts of each of these two prompts.
inline constexpr const char* kUnplayedEntryBefore = "You paid for a run that was not played (entry ";
inline constexpr const char* kUnplayedEntryAfter = ").\n\nPlay it now?";
inline constexpr const char* kPendingEntryBefore = "Entry payment ";
inline constexpr const char* kPendingEntryAfter =
    " is not confirmed yet. Its run is offered here once the network has it.";
// A yes-or-no prompt shown when the window is closed while an entry payment is still being sent.
inline constexpr const char* kCloseWhilePaying =
    "The entry payment is still being sent.\n\nWait for it? If you close now, the paid run is offered the next "
    "time the game starts.";

// The weekly board.
inline constexpr const char* kStatusLoadingBoard = "Loading this week's board...";
// Shown once the weekly board has arrived, replacing kStatusLoadingBoard.
inline constexpr const char* kStatusBoardLoaded = "Weekly board loaded.";

// Watching a recorded run.
inline constexpr const char* kWatchThisRun = "Watch this run";
// Texts for watching a recorded run. The speed keys 1 to 4 double the speed each step, from 1x up
// to 8x.
inline constexpr const char* kStatusFetchingRecord = "Fetching the record to watch...";
inline constexpr const char* kStatusWatchDuringRun = "Finish this run before watching one.";
inline constexpr const char* kStatusStopReplayFirst = "A replay is playing. Escape stops it; then Play.";
// The reason nothing can be watched: a score that never went on-chain has no stored run.
inline constexpr const char* kStatusNoTapeToWatch =
    "This score was never recorded on-chain, so its run was not kept: there is nothing to watch.";
inline constexpr const char* kWatchingBefore = "Watching ";  // + name + kWatchingMiddle + score + kWatchingAfter
inline constexpr const char* kWatchingMiddle = "'s run, recorded ";
inline constexpr const char* kWatchingAfter = ". P pause, 1-4 speed 1x 2x 4x 8x, End to the end, Esc stop.";
// The chosen speed, followed by "x.", goes after this prefix.
inline constexpr const char* kStatusReplaySpeed = "Replay at ";  // + speed + "x."
inline constexpr const char* kStatusReplayStopped = "Replay stopped.";
// The run's field unit goes between the first two parts and the largest unit this screen can show
// goes between the last two.
inline constexpr const char* kFieldTooLargeBefore = "This run was played on a field of unit ";
inline constexpr const char* kFieldTooLargeMiddle = "; this screen shows up to ";
inline constexpr const char* kFieldTooLargeAfter =
    ". Watch it on a larger screen, or check its score with wyrmstrike-cli replay.";

}  // namespace app::text
