// The Report window: what a report is for, the text field (2000 characters
// at most), and Send report, which checks the text, has it encrypted to the
// operator and signed, and pays the report fee on a worker.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace app {

class MainWindow;

inline constexpr int kReportField = 1401;
inline constexpr int kReportSendButton = 1402;
// Characters the field takes; a report's UTF-8 text may have as many bytes.
inline constexpr int kMaxReportChars = 2000;
inline constexpr size_t kMaxReportBytes = 2000;

inline constexpr const char* kWriteReport = "Write a report (max 2000 characters).";

// A new Report window (not shown yet) beside the main window.
QWidget* MakeReportWindow(MainWindow& w);

// After "Report sent.": the window empties its field and closes, so the
// same report is not paid for twice.
void CloseSentReport(QWidget* window);

// The field's text as a report: trimmed, in UTF-8, 1 to 2000 bytes; nothing otherwise.
std::optional<std::string> ReportText(const QString& field);

// Send report, for the window whose field holds the text.
void SendReportClicked(MainWindow& w, QWidget* window, const QString& field);

}  // namespace app
