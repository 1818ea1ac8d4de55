// The network profile compiled in, and the check that keeps a mainnet build
// lacking the operator's values from running.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"

namespace {

// A mainnet configuration with every operator value given.
config::Config CompleteMainnet() {
    // Starts from the mainnet profile and fills every operator value, so CheckConfig has nothing
    // to refuse and each case can blank one field.
    config::Config c = config::ProfileConfig("mainnet");
    c.platformHost = "arcade.example.org";
    c.platformAddress = "192.0.2.7";
    c.houseAddress = c.potAddress = c.oracleAddress = c.reportFeeAddress = c.reportOracleAddress =
        "1BoatSLRHtKNngkdXEeobR76b53LETtpyT";
    return c;
}

TEST(Config, CompiledProfileIsTheConfiguredOne) {
    const config::Config& c = config::GetConfig();
    // WYRM_PROFILE and the WYRM_MAINNET_* names are build definitions; the compiled configuration
    // must match them and pass CheckConfig.
    EXPECT_EQ(c.profile, WYRM_PROFILE);
    const base::Result<void> usable = config::CheckConfig(c);
    EXPECT_TRUE(usable) << usable.message();
    if (c.profile == "mainnet") {
        EXPECT_EQ(c.platformHost, WYRM_MAINNET_PLATFORM_HOST);
        EXPECT_EQ(c.platformAddress, WYRM_MAINNET_PLATFORM_ADDRESS);
        EXPECT_EQ(c.houseAddress, WYRM_MAINNET_HOUSE_ADDRESS);
        EXPECT_EQ(c.reportOracleAddress, WYRM_MAINNET_REPORT_ORACLE_ADDRESS);
        EXPECT_EQ(c.platformPort, 443);
        EXPECT_EQ(c.caFile, "");  // the system's certificate authorities only
    }
}

TEST(Config, MainnetLackingAnOperatorValueIsRefusedNamingIt) {
    // A pointer to member lets one loop blank each string field in turn and name the -D option
    // that sets it.
    struct Case {
        std::string config::Config::*value;
        const char* option;
    };
    const Case cases[] = {
        {&config::Config::platformHost, "WYRM_MAINNET_PLATFORM_HOST"},
        {&config::Config::platformAddress, "WYRM_MAINNET_PLATFORM_ADDRESS"},
        {&config::Config::houseAddress, "WYRM_MAINNET_HOUSE_ADDRESS"},
        {&config::Config::potAddress, "WYRM_MAINNET_POT_ADDRESS"},
        {&config::Config::oracleAddress, "WYRM_MAINNET_ORACLE_ADDRESS"},
        {&config::Config::reportFeeAddress, "WYRM_MAINNET_REPORT_FEE_ADDRESS"},
        {&config::Config::reportOracleAddress, "WYRM_MAINNET_REPORT_ORACLE_ADDRESS"},
    };
    // The complete configuration passes first, so each refusal below comes from its one blanked
    // field.
    EXPECT_TRUE(config::CheckConfig(CompleteMainnet()));
    for (const Case& c : cases) {
        config::Config lacking = CompleteMainnet();
        // Only this field is emptied, and the message must name exactly its option after -D.
        lacking.*c.value = "";
        const base::Result<void> usable = config::CheckConfig(lacking);
        ASSERT_FALSE(usable) << c.option;
        EXPECT_EQ(usable.kind(), base::ErrorKind::Invalid);
        EXPECT_EQ(usable.message(),
                  std::string("this mainnet build lacks the operator's values; configure it again with -D") + c.option +
                      "=...");
    }
    // None given: every option named, in one message.
    config::Config bare = CompleteMainnet();
    // With all seven blanked, a single message must name every option.
    for (const Case& c : cases) bare.*c.value = "";
    const base::Result<void> usable = config::CheckConfig(bare);
    ASSERT_FALSE(usable);
    for (const Case& c : cases) EXPECT_NE(usable.message().find(c.option), std::string::npos) << c.option;
    // The devnet's values are its own: nothing to give.
    EXPECT_TRUE(config::CheckConfig(config::ProfileConfig("devnet")));
}

}  // namespace
