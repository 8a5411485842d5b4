#include "factory.h"

#include "contactsheet.h"

#include "public/datafiles.h"
#include "public/inidocument.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"

#include <QBuffer>

namespace skingen {

namespace {

QByteArray FactoryProfile()
{
    // What a profile holds when nothing was read, made valid: the factory
    // defaults of every group.
    q5::SettingsRecord unread{};
    q5::InitSettings(unread);
    q5::SettingsRecord record{};
    q5::CheckSettings(record, unread);
    // Not validated and never changed by the program; a factory profile
    // states it instead of carrying the "not read" marker.
    record.TrayEnabled = 1;
    return q5::ProfileText(record);
}

QString PngDataUrl(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

std::map<QString, QByteArray> FactoryFiles()
{
    std::map<QString, QByteArray> files;
    files[QStringLiteral("config.ini")] = FactoryProfile();
    namespace df = q5::datafiles;
    const QString defaultProfile = QStringLiteral("Default");
    q5::IniDocument profiles = q5::IniDocument::Parse(QByteArrayLiteral(
        "; The profiles a new user starts with. The device service keeps the plug state up to "
        "date.\n"));
    df::WriteNames(profiles, df::kProfiles, {defaultProfile});
    profiles.WriteString(df::kCurrentProfile, df::kValueKey, defaultProfile);
    profiles.WriteInt(df::kMousePlugIn, df::kValueKey, 1);
    files[QStringLiteral("profile_manage.ini")] = profiles.Serialize();
    q5::IniDocument macros =
        q5::IniDocument::Parse(QByteArrayLiteral("; The macros a new user starts with: none.\n"));
    df::WriteNames(macros, df::kMacros, {});
    files[QStringLiteral("macro_manage.ini")] = macros.Serialize();
    files[QStringLiteral("macrolist.ini")] =
        QByteArrayLiteral("; Copied into the data folder on the first run and kept for older tools;\n"
                          "; the program lists its macros in macro_manage.ini.\n");
    return files;
}

QByteArray HelpPage(const SkinSet& skin)
{
    // The mouse and its labels as the program shows them with factory settings.
    const QString mouse = PngDataUrl(Preview(MainWindowSkin(), 0, skin).copy(QRect(24, 92, 724, 332)));
    QString html = QStringLiteral(R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Q5 Gaming Mouse: help</title>
<style>
  :root { --bg:#0e0e12; --card:#17171e; --line:#2c2c36; --text:#e6e6ee; --dim:#a0a0b0;
          --accent:#b72286; --deep:#4f1880; }
  * { box-sizing:border-box; }
  body { margin:0; background:var(--bg); color:var(--text);
         font:15px/1.6 "Open Sans", "DejaVu Sans", sans-serif; }
  header { background:linear-gradient(90deg, #1f1f28, #15151b); border-bottom:2px solid var(--accent);
           padding:22px 32px; }
  header h1 { margin:0; font-size:22px; letter-spacing:.08em; }
  header p { margin:4px 0 0; color:var(--dim); }
  main { max-width:900px; margin:0 auto; padding:8px 32px 48px; }
  h2 { margin:36px 0 10px; font-size:18px; padding-left:10px; border-left:3px solid var(--accent); }
  h3 { margin:22px 0 6px; font-size:15px; color:#f0b8e0; }
  a { color:#e27cc6; }
  .card { background:var(--card); border:1px solid var(--line); border-radius:8px; padding:14px 18px;
          margin:12px 0; }
  .figure { background:#0b0b0e; border:1px solid var(--line); border-radius:8px; padding:8px; text-align:center; }
  .figure img { max-width:100%; height:auto; }
  .figure p { margin:6px 0 0; color:var(--dim); font-size:13px; }
  table { border-collapse:collapse; width:100%; }
  th, td { text-align:left; vertical-align:top; padding:6px 10px; border-bottom:1px solid var(--line); }
  th { color:var(--dim); font-weight:600; width:32%; }
  kbd, .ui { background:#26262f; border:1px solid #3e3e4b; border-radius:4px; padding:0 6px;
             font-size:13px; white-space:nowrap; }
  .ui { background:linear-gradient(#2b2b35, #1e1e26); }
  .note { border-left:3px solid var(--deep); padding:6px 12px; color:var(--dim); margin:10px 0; }
  ol, ul { padding-left:22px; }
  li { margin:3px 0; }
  code { color:#f0b8e0; }
</style>
</head>
<body>
<header>
  <h1>Q5 GAMING MOUSE</h1>
  <p>How to set up the ten buttons, the sensor and the light of your mouse.</p>
</header>
<main>

<h2>In short</h2>
<ol>
  <li>Click the label beside a button of the mouse picture and choose what the button should do.</li>
  <li>Open the settings panel with the handle on the left edge of the window for DPI, light and macros.</li>
  <li>Press <span class="ui">Apply</span> to save and send everything to the mouse.</li>
</ol>

<h2>The main window</h2>
<div class="figure">
  <img src="@MOUSE@" alt="The mouse picture with its ten numbered buttons">
  <p>Every button has a number; the label beside it shows what the button does now.</p>
</div>
<table>
  <tr><th>Title bar</th><td><span class="ui">?</span> opens this page, <span class="ui">&ndash;</span>
      minimises the window, <span class="ui">&times;</span> closes it. If you have changes that are not saved,
      closing asks first whether to save them.</td></tr>
  <tr><th>PROFILE</th><td>The profile in use. Click it to switch to another profile or to manage your
      profiles (see <a href="#profiles">Profiles</a>).</td></tr>
  <tr><th>GROUP 1 to 5</th><td>Five complete set-ups inside one profile. Click a number to make that group
      the one you see and edit. Rest the pointer on it to see the name of the mapping it holds.</td></tr>
  <tr><th>Button labels</th><td>Click a label to choose a new function for that button (see
      <a href="#assign">Giving a button a function</a>).</td></tr>
  <tr><th>MAPPING</th><td><span class="ui">Import</span> loads a mapping file (<code>.map</code>) into the
      current group; the group then takes the file's name. <span class="ui">Export</span> saves the
      current group's buttons to a mapping file. <span class="ui">Reset group</span> puts every button and
      setting of the current group back to the factory defaults, after asking, and applies the result.</td></tr>
  <tr><th>OK, Cancel, Apply</th><td><span class="ui">Apply</span> saves your changes and sends them to the
      mouse. <span class="ui">OK</span> does the same and closes the window. <span class="ui">Cancel</span>
      closes the window and throws away what was not applied.</td></tr>
  <tr><th>Handle on the left edge</th><td>Slides the settings panel out of the window's left side, and back
      in.</td></tr>
</table>
<p>Drag the window by any empty spot of its background.</p>

<h2 id="assign">Giving a button a function</h2>
<p>Click the label of a button. A menu opens below it; entries marked with <span class="ui">&rsaquo;</span>
open a second menu with related functions when you point at them. Click the function you want; the label
changes at once. The change reaches the mouse when you press <span class="ui">Apply</span>.</p>
<div class="card">
<h3>Functions with a choice of their own</h3>
<ul>
  <li><b>Macro</b>: the settings panel opens on its macro page. Click a macro in the list to put it on the
      button; the label then reads <i>Macro (name)</i>. Clicking another macro replaces it, until you click
      anything in the main window.</li>
  <li><b>Single key</b>: a small window asks you to press the key the button should send. Press it, then
      click <span class="ui">OK</span>. <kbd>Enter</kbd> is a key like any other: pressing it gives the
      button <kbd>Enter</kbd> and closes the window. <kbd>Esc</kbd> cancels.</li>
  <li><b>Run program</b>: choose the program the button should start.</li>
</ul>
</div>
<p class="note">Buttons 9 and 10 are the wheel turned up and down; their menu offers scrolling and zoom only.
<b>Left click</b> must stay on at least one button, so the program will not let you take it off the last
one.</p>

<h2>The settings panel</h2>
<h3>Macros</h3>
<p>The list holds your macros. <span class="ui">New macro</span> opens the macro editor on an empty macro;
<span class="ui">Import</span> adds a macro file (<code>.mco</code>). Right-click a macro to
<b>Edit</b>, <b>Rename</b> or <b>Delete</b> it. Click a macro to put it on the button that is waiting for
one.</p>
<h3>Performance</h3>
<table>
  <tr><th>LED colour of each group</th><td>Click a group's swatch and pick a colour from the palette; the
      black cell turns the light off for that group.</td></tr>
  <tr><th>Breathing, Steady</th><td>How the light shines. Switch both off to turn the light off.</td></tr>
  <tr><th>DPI stages</th><td>The mouse switches between five resolution stages. Click a stage number to make
      it the one in use; click its X or Y value to choose that stage's resolution, from 400 to 5600 DPI.
      Stages apply to every group.</td></tr>
  <tr><th>Polling rate</th><td>How often the mouse reports to the computer, from 125 to 1000 times a
      second.</td></tr>
  <tr><th>Double-click speed</th><td>How quickly two clicks must follow each other to count as a double
      click. It takes effect on the desktop at once: on GNOME through its settings, on KDE Plasma in its own
      configuration, which running KDE programs re-read.</td></tr>
  <tr><th>Lift-off distance</th><td>How far the mouse can be lifted before the sensor stops tracking.</td></tr>
</table>
<h3>Support</h3>
<p>Opens the <a href="#support">support section</a> of this page in your web browser.</p>

<h2>The macro editor</h2>
<ol>
  <li>Type a <b>Name</b> (up to 15 characters).</li>
  <li>Press <span class="ui">Record</span>, then type the keys and click the mouse buttons the macro should
      repeat. The pauses between them are recorded too, in steps of 50 ms. Press
      <span class="ui">Stop</span> when done; that click is not recorded. A macro holds up to 40 key
      events.</li>
  <li>Edit the rows: a down arrow marks a press, an up arrow a release. <span class="ui">All</span> and
      <span class="ui">None</span> select rows, <span class="ui">Move up</span> and
      <span class="ui">Move down</span> move the selected row, <span class="ui">Delete</span> removes the
      selected rows, <span class="ui">Copy</span> and <span class="ui">Paste</span> repeat rows below the
      selected one, and <span class="ui">Insert key</span> adds a press and release of a key you press.</li>
  <li>Under <b>Delay between events</b>, either type a custom pause (50 ms or more) and press
      <span class="ui">Set delay</span> to give it to the selected rows, or choose <b>Fixed 25 ms</b> and
      press <span class="ui">Set delay</span> to give every pause 25 ms.</li>
  <li>Under <b>Repeat</b>, choose whether the macro runs while the button is held or a number of
      times.</li>
  <li><span class="ui">Save</span> keeps the editor open, <span class="ui">OK</span> saves and closes,
      <span class="ui">Save as</span> saves a copy under a new name. Every key press must have its release
      before the macro can be saved.</li>
</ol>

<h2 id="profiles">Profiles</h2>
<p>A profile holds all five groups and everything else you set. Click the profile button to open the list:</p>
<ul>
  <li>Click a name to switch to that profile. Press <span class="ui">Apply</span> to send it to the
      mouse.</li>
  <li><span class="ui">New profile</span> starts a profile from the factory settings;
      <span class="ui">Import</span> adds a profile file.</li>
  <li>Right-click a name to <b>Rename</b> or <b>Delete</b> it, or to <b>Save a copy</b>. The profile in use
      cannot be renamed or deleted; switch to another one first.</li>
</ul>

<h2 id="programs">A profile for each game</h2>
<p>A profile can follow the program you work in. Select a profile in the list and click
<span class="ui">Programs…</span>; there, <span class="ui">Add…</span> picks a program file (games and other
programs usually live in <code>/usr/bin</code>, <code>/usr/games</code> or the folder you installed them in) and
<span class="ui">Remove</span> takes the selected one off the list. <span class="ui">Add running…</span> lists
the windows on screen now, each with the link it would make (for a game under Wine or Proton its
<code>.exe</code> or Steam app id rather than the loader every such game shares): start the game, pick its
window and click <span class="ui">OK</span>. A program belongs to one profile; adding it to another moves it
there.</p>
<ul>
  <li>When a window of a linked program comes to the front, its profile becomes current and the mouse takes
      it over. When you switch to any other program, the profile you had before comes back.</li>
  <li>A window has to stay in front for a moment (0.3 seconds) before anything changes, so passing through
      windows with Alt+Tab changes nothing.</li>
  <li>While this program has changes you have not applied, the profile does not change: your changes would be
      lost. It changes once you press <span class="ui">Apply</span> or close the program.</li>
  <li>If you choose another profile yourself while a linked program is in front, your choice stays when you
      leave it.</li>
  <li>The switching is done by the tray icon's program, which keeps running after this window closes. Its menu
      entry <span class="ui">Switch profiles with the program in front</span> turns it off and on.</li>
  <li>From a terminal, or bound to a key: <code>q5ctl profile use NAME</code> makes a profile current and
      waits until the mouse has taken it over; <code>q5ctl profile link NAME PROGRAM</code>,
      <code>unlink</code> and <code>links</code> manage the same list as <span class="ui">Programs…</span>.</li>
</ul>

<h2 id="device">Apply and the device service</h2>
<p>This program does not talk to the mouse itself. <span class="ui">Apply</span> saves the profile and your
desktop's pointer settings, then asks the <b>device service</b> to take the profile over, and shows a short
animation until it answers. If the device service is not running or does not answer, your settings are still
saved and the program tells you so: start the service, make sure the mouse is connected, and press
<span class="ui">Apply</span> again.</p>
<p>The device service is <code>q5-mousehost</code>. It starts with your desktop session and makes any mouse
with side buttons do what the profile says: it takes the mouse for itself through the kernel's input layer
and gives the desktop a virtual mouse and keyboard instead, so buttons send keys, play macros with their
pauses, switch groups and DPI stages, and the pointer moves at the stage's speed. When the mouse is unplugged
and plugged in again it gets the profile back at once. Settings a mouse keeps in its own hardware (polling
rate, LED colour and mode, lift-off distance) are kept in the profile but not applied.</p>
<ul>
  <li><code>q5ctl device status</code> says what was applied, what could not be and why, and what access is
      missing.</li>
  <li><code>q5ctl device list</code> shows the mice it sees; <code>q5ctl device use NAME</code> makes it take
      only that one (<code>auto</code>: every mouse with side buttons). The tray icon's <i>Mouse</i> menu
      does the same.</li>
  <li><code>q5ctl device dpi 800</code> tells it your mouse's own resolution, so that DPI stages are true to
      their numbers; <code>q5ctl device learn 4</code> makes the next button you press button 4.</li>
  <li>It needs access to the mouse and to <code>/dev/uinput</code>: the package's udev rule gives both to
      the user at the seat. After installing, unplug the mouse or log in again.</li>
</ul>
<p class="note">When the program starts while the device service says no mouse is connected, it says so and
closes. Connect the mouse and start the program again.</p>

<h2 id="support">Support: when the mouse does not take your settings</h2>
<ol>
  <li>Check that the mouse is plugged in. Try another USB port, directly on the computer rather than on a
      hub.</li>
  <li>Check that the device service runs (<code>q5ctl device status</code>). Without it, <span class="ui">Apply</span> saves your settings but the mouse keeps its old ones, and the
      program says so.</li>
  <li>Press <span class="ui">Apply</span> again once the service runs; the program sends the settings again
      even when nothing changed since.</li>
  <li>If a profile behaves strangely, switch to <i>Default</i>, or make a new profile from the factory
      settings in the profile list, and compare.</li>
</ol>
<div class="card">
<h3>Starting again from the factory settings</h3>
<p>Close the program, then move the folder <code>~/.config/Q5/Gaming Mouse/</code> somewhere else (keep it:
it holds your profiles and macros). On its next start the program makes the folder anew with the profile
<i>Default</i>. Copy back the profile files (<code>Profiles/*.ini</code>) and macro files
(<code>Macros/*.mco</code>) you want, and add them with <span class="ui">Import</span>.</p>
</div>

<h2>Where your settings are kept</h2>
<p>In <code>~/.config/Q5/Gaming Mouse/</code> (or under <code>$XDG_CONFIG_HOME</code>): one file per profile in
<code>Profiles/</code>, one file per macro in <code>Macros/</code>, and the lists of both in
<code>profile_manage.ini</code> and <code>macro_manage.ini</code>; the programs linked to profiles in
<code>app_profiles.ini</code>. On the first start the program puts a
profile named <i>Default</i> there.</p>

</main>
</body>
</html>
)HTML");
    html.replace(QStringLiteral("@MOUSE@"), mouse);
    return html.toUtf8();
}

} // namespace skingen
