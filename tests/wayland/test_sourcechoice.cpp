// Which source of the program in front a session gets, and what happens when
// the chosen one cannot start.
#include "platform/platformtest.h"
#include "tray/sourcechoice.h"

#include <gtest/gtest.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

using K = SourceKind;

struct SessionCase
{
    const char* what;
    const char* desktops;
    bool wayland;
    bool hyprland;
    QStringList busNames;
    QList<SourceKind> order;
};

TEST(SourceChoice, EachSessionGetsItsDesktopsSourceFirstAndX11Last)
{
    const SessionCase cases[] = {
        {"plain X11 desktop", "XFCE", false, false, {}, {K::X11}},
        {"Plasma on X11 tells through EWMH", "KDE", false, false, {}, {K::X11}},
        {"nothing set at all", "", false, false, {}, {K::X11}},
        {"Sway", "sway", true, false, {}, {K::Wlroots, K::X11}},
        {"an unknown Wayland compositor", "", true, false, {}, {K::Wlroots, K::X11}},
        {"Plasma on Wayland", "KDE", true, false, {}, {K::KWin, K::Wlroots, K::X11}},
        {"KWin found by its bus name alone",
         "",
         true,
         false,
         {S("org.kde.KWin")},
         {K::KWin, K::Wlroots, K::X11}},
        {"GNOME on Wayland", "ubuntu:GNOME", true, false, {}, {K::GnomeShell, K::Wlroots, K::X11}},
        {"GNOME found by its bus name alone",
         "",
         true,
         false,
         {S("org.gnome.Shell")},
         {K::GnomeShell, K::Wlroots, K::X11}},
        {"desktop names are not case-sensitive",
         "gnome",
         true,
         false,
         {},
         {K::GnomeShell, K::Wlroots, K::X11}},
        {"Hyprland", "Hyprland", true, true, {}, {K::Hyprland, K::Wlroots, K::X11}},
        {"a Hyprland signature left in a KDE session",
         "KDE",
         true,
         true,
         {},
         {K::Hyprland, K::KWin, K::Wlroots, K::X11}},
    };
    for (const SessionCase& c : cases) {
        SessionFacts session;
        session.desktops = S(c.desktops).split(u':', Qt::SkipEmptyParts);
        session.wayland = c.wayland;
        session.hyprland = c.hyprland;
        session.busNames = c.busNames;
        QStringList got, want;
        for (const SourceKind kind : SourceOrder(session))
            got.append(SourceName(kind));
        for (const SourceKind kind : c.order)
            want.append(SourceName(kind));
        EXPECT_EQ(got, want) << c.what;
    }
}

// A source as a test scripts it: starts or refuses, and shows a program.
class ScriptedSource : public ActiveProgramSource
{
public:
    explicit ScriptedSource(QString refusal) : m_refusal(std::move(refusal)) {}
    bool Start() override { return m_refusal.isEmpty() || Refuse(m_refusal); }
    void Show(const QString& windowClass)
    {
        ProcessFacts facts;
        facts.windowClasses = QStringList{windowClass};
        emit activeProgramChanged(facts);
    }

private:
    QString m_refusal;
};

TEST(SourceChoice, ASourceThatCannotStartGivesWayToTheNext)
{
    test::EnsureApplication();
    QList<SourceKind> made;
    ScriptedSource* started = nullptr;
    SessionActiveProgram session({K::KWin, K::Wlroots, K::X11}, [&](SourceKind kind) {
        made.append(kind);
        auto source = std::make_unique<ScriptedSource>(kind == K::KWin ? S("KWin is not on the session bus")
                                                                       : QString());
        if (kind == K::Wlroots)
            started = source.get();
        return source;
    });
    QStringList seen;
    QObject::connect(&session, &ActiveProgramSource::activeProgramChanged,
                     [&](const ProcessFacts& facts) { seen += facts.windowClasses; });

    ASSERT_TRUE(session.Start());
    EXPECT_EQ(made, (QList<SourceKind>{K::KWin, K::Wlroots}))
        << "nothing after the first that starts is made";
    EXPECT_EQ(session.running(), K::Wlroots);
    EXPECT_EQ(session.passedOver(), S("KWin: KWin is not on the session bus")) << "the user may need to know";
    ASSERT_NE(started, nullptr);
    started->Show(S("steam_app_730"));
    EXPECT_EQ(seen, QStringList{S("steam_app_730")}) << "the started source's changes reach the follower";
}

TEST(SourceChoice, WhenNoneStartsEveryReasonIsGiven)
{
    test::EnsureApplication();
    SessionActiveProgram session({K::GnomeShell, K::Wlroots, K::X11}, [](SourceKind kind) {
        return std::make_unique<ScriptedSource>(SourceName(kind) == S("X11") ? S("no X display to watch")
                                                                             : S("not here"));
    });
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.running().has_value());
    EXPECT_EQ(session.whyNot(), S("GNOME Shell: not here; wlroots: not here; X11: no X display to watch"));
}

} // namespace
