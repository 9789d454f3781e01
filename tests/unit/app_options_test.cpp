// The app's command line and environment.

#include <gtest/gtest.h>

#include <map>

#include "app/Options.h"

namespace {

struct Env {
    std::map<std::string, std::string> vars;
    std::function<const char*(const char*)> Fn() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

TEST(AppOptions, ReadsEveryOption) {
    Env env;
    std::string error;
    // The flags without a value stand between options that take one, so a parser that took
    // "--dump" as the value of --frame-stats would fail here.
    auto o = ParseAppOptions(
        {"--headless",  "--data",          "/tmp/d",        "--frames", "90",
         "--size",      "1280x720",        "--seed",        "7",        "--script",
         "s.txt",       "--screenshot",    "o.png",         "--server", "10.1.2.3:6000",
         "--broadcast", "127.255.255.255", "--frame-stats", "--dump",   "s.dump",
         "--realtime",  "--ports",         "20000"},
        env.Fn(), &error);
    // Stops the test on a refusal, since the lines below dereference o.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->data, "/tmp/d");
    EXPECT_EQ(o->frames, 90);
    EXPECT_EQ(o->w, 1280);
    EXPECT_EQ(o->h, 720);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->script, "s.txt");
    EXPECT_EQ(o->screenshot, "o.png");
    EXPECT_EQ(o->dump, "s.dump");
    EXPECT_EQ(o->serverAddr, "10.1.2.3");
    EXPECT_EQ(o->serverPort, 6000);
    EXPECT_EQ(o->broadcast, "127.255.255.255");
    EXPECT_TRUE(o->frameStats);
    EXPECT_TRUE(o->realtime);
    EXPECT_EQ(o->ports, 20000);
}

TEST(AppOptions, EnvironmentGivesDefaultsThatFlagsOverride) {
    Env env{{{"TAVLIO_SERVER", "rv.example:7000"}, {"TAVLIO_BROADCAST", "127.255.255.255"}}};
    auto o = ParseAppOptions({}, env.Fn(), nullptr);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->serverAddr, "rv.example");
    EXPECT_EQ(o->serverPort, 7000);
    EXPECT_EQ(o->broadcast, "127.255.255.255");
    // The flag replaces the server from the environment as a whole: port 7000 is not carried over
    // to 127.0.0.1.
    o = ParseAppOptions({"--server", "127.0.0.1"}, env.Fn(), nullptr);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->serverAddr, "127.0.0.1");
    EXPECT_EQ(o->serverPort, 0);  // no port given: the default stays
    // With neither flags nor variables the address stays empty, which tells "not given" apart from
    // a real choice.
    auto none = ParseAppOptions({}, Env{}.Fn(), nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->serverAddr.empty());
    EXPECT_FALSE(none->frameStats);
    EXPECT_FALSE(none->realtime);
}

TEST(AppOptions, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs the arguments with a part of the message they must produce. "12x" and
    // "720x1280junk" start with a good number, so they check that the whole value is read. "0x100"
    // is a size of width 0. The server addresses lack a port, exceed 65535 or lack a host. 65531
    // is a valid port by itself, yet too high as a value of --ports.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--data"}, "--data needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--size", "720"}, "--size"},
        {{"--size", "0x100"}, "--size"},
        {{"--size", "720x1280junk"}, "--size"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "0"}, "--seed"},  // 0 is no fixed seed; refused rather than ignored
        {{"--server", "host:"}, "server address"},
        {{"--server", "host:70000"}, "server address"},
        {{"--server", ":5833"}, "server address"},
        {{"--ports", "1023"}, "--ports"},
        {{"--ports", "65531"}, "--ports"},
    };
    for (const auto& c : cases) {
        // Declared afresh for each case, so a message left from the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(ParseAppOptions(c.args, Env{}.Fn(), &error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// An empty value (an unset shell variable in a script, say) must not quietly mean the
// default: --data "" would otherwise put the player's files in the default folder.
TEST(AppOptions, EmptyValuesAreRefusedForEveryOption) {
    // A valid "--frames 3" follows the empty value, so neither skipping the empty text nor ending
    // the command line there can explain a refusal.
    for (const char* option : {"--data", "--assets", "--script", "--screenshot", "--frames",
                               "--size", "--seed", "--server", "--broadcast", "--ports"}) {
        std::string error;
        EXPECT_FALSE(
            ParseAppOptions({"--headless", option, "", "--frames", "3"}, Env{}.Fn(), &error))
            << option;
        // The wording matters here: an empty --frames or --size could also be refused as a bad
        // number, and only this message shows that the emptiness itself was noticed.
        EXPECT_NE(error.find(std::string(option) + " needs a value"), std::string::npos)
            << option << ": " << error;
    }
}

}  // namespace
