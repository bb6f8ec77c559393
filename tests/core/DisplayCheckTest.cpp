/*
 * Checks DisplayCheck::Usable against a probe that answers for chosen X displays, the real
 * XServerAccepts on an unused display, and WindowOptions::Parse on command lines. The environment
 * triple holds, in order, the platform setting, the X display and the Wayland display. The
 * -platform and -display options take priority over it.
 */
#include "core/cli/DisplayCheck.h"

#include "core/cli/WindowOptions.h"

#include <gtest/gtest.h>

TEST(DisplayCheck, NeedsAPlatformOrAReachableDisplay)
{
    using Env = DisplayCheck::Environment;
    // A ';' list is usable if any entry is, and ";" alone counts as empty. Plugin arguments after
    // ':' do not change the platform, and an X display the probe cannot ask counts as usable.
    const struct {
        const char *name;
        Env env;
        const char *platformOption;
        const char *displayOption;
        bool usable;
    } cases[] = {
        {"nothing set", {"", "", ""}, "", "", false},
        {"an X server that answers", {"", ":1", ""}, "", "", true},
        {"an X server that does not", {"", ":9", ""}, "", "", false},
        {"-display chooses the server", {"", ":9", ""}, "", ":1", true},
        {"an X server that cannot be asked", {"", ":unknown", ""}, "", "", true},
        {"a Wayland display", {"", "", "wayland-0"}, "", "", true},
        {"offscreen", {"offscreen", "", ""}, "", "", true},
        {"offscreen with plugin arguments", {"offscreen:enable_fonts", "", ""}, "", "", true},
        {"-platform overrides the variable", {"xcb", "", ""}, "offscreen", "", true},
        {"xcb without a display", {"xcb", "", ""}, "", "", false},
        {"xcb without a server", {"xcb", ":9", "wayland-0"}, "", "", false},
        {"xcb with a server", {"xcb", ":1", ""}, "", "", true},
        {"a list: the second entry works", {"xcb;wayland", ":9", ""}, "", "", true},
        {"an empty list counts as none", {";", "", ""}, "", "", false},
    };
    // Answers true only for :1, false for others, and nullopt for :unknown.
    const DisplayCheck::XServerProbe probe = [](const QString &display) -> std::optional<bool> {
        if (display == QLatin1String(":unknown"))
            return std::nullopt;
        return display == QLatin1String(":1");
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayCheck::Usable(c.env, QLatin1String(c.platformOption), QLatin1String(c.displayOption), probe),
            c.usable);
    }
}

// Either false or nullopt passes; only true fails.
TEST(DisplayCheck, AnXServerThatIsNotThereRefuses)
{
    // No server listens on display 987; without libxcb nothing can be said.
    EXPECT_NE(DisplayCheck::XServerAccepts(QStringLiteral(":987")), std::optional<bool>(true));
}

TEST(WindowOptions, FilesAndTheToolkitsOwnOptions)
{
    // Toolkit options are consumed together with their values. "--" ends options, and a lone "-"
    // is a file. The error names an unknown option without its dashes.
    const struct {
        QStringList arguments;
        QStringList files;
        const char *platform;
        const char *error;
    } cases[] = {
        {{"a.vcf", "b c.csv"}, {"a.vcf", "b c.csv"}, "", ""},
        {{"-platform", "offscreen", "a.vcf"}, {"a.vcf"}, "offscreen", ""},
        {{"--platform", "offscreen", "-style=Fusion", "-reverse", "a.vcf"}, {"a.vcf"}, "offscreen", ""},
        {{"-display", ":3", "-qwindowgeometry", "640x480", "a.vcf"}, {"a.vcf"}, "", ""},
        {{"--", "-dash.vcf"}, {"-dash.vcf"}, "", ""},
        {{"-"}, {"-"}, "", ""},
        {{"--fromat", "x", "a.vcf"}, {}, "", "Unknown option 'fromat'."},
        {{"a.vcf", "-v"}, {}, "", "Unknown option 'v'."},
        {{"-platform"}, {}, "", "Missing value after '-platform'."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ParsedWindowOptions parsed = WindowOptions::Parse(c.arguments);
        EXPECT_EQ(parsed.error, QLatin1String(c.error));
        // A non-empty expected error ends the case, since no options are compared.
        if (*c.error)
            continue;
        ASSERT_TRUE(parsed.options.has_value());
        EXPECT_EQ(parsed.options->files, c.files);
        EXPECT_EQ(parsed.options->platform, QLatin1String(c.platform));
    }
}
