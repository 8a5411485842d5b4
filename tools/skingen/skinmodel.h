#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// One description per window: every control with its number, rectangle and
// look. The skin file's position records and every picture are produced from
// the same description, so a record and the picture under it cannot disagree.

namespace skingen {

enum class State
{
    Normal,
    Over,
    Down,
    Disabled
};

// How a control is drawn in each of its four looks.
enum class Look
{
    Button,      // plain push button
    Primary,     // the button a window expects (Apply, OK, Yes)
    Danger,      // destructive push button with a warning bar
    TitleIcon,   // close, minimise, help in a title bar
    Static,      // caption or label: the same in every look
    Toggle,      // on/off button; Down is "on"
    Radio,       // small round choice toggle
    Lamp,        // indicator light; Down is lit
    Tab,         // settings-panel tab: neutral, the program colours the caption
    Swatch,      // LED colour button: the program fills it, the picture frames it
    Segments,    // marker slider: Main empty, Over filled
    MouseLabel,  // main window's button label with a menu chevron
    Dropdown,    // profile button
    SidePull,    // main window's panel handle
    DpiRow,      // resolution choice in the DPI dialog
    StageChoice, // DPI stage choice: Main is the highlighted stage
    Value,       // button showing a value that opens a picker
    Badge,       // fixed picture button (X and Y marks)
    Emblem,      // the panel's decoration button
    KeyDisplay,  // single-key dialog's key cap
    MenuEntry,   // edit-menu entry
    Link,        // support-page button with its text in the picture
    ListFrame,   // list box: the program draws it, the picture frames it
    EditFrame,   // edit field: the program draws it, the picture frames it
};

enum class Icon
{
    None,
    Close,
    Minimise,
    Help,
    ChevronRight,
    ChevronLeft,
    ChevronDown,
    ArrowUp,
    ArrowDown,
    Trash,
    Copy,
    Paste,
    Key,
    CheckAll,
    CheckNone,
    RecordDot,
    StopSquare,
    Disk,
    DiskPlus,
    Check,
    Cross,
    Plus,
    Import,
    ExternalLink,
};

// Where a program-drawn caption sits inside its control, as the window's
// set-up lays it out; used only to check that captions fit.
enum class CaptionLayout
{
    None,     // no caption drawn by the program
    Centred,  // SetCaption(text, 0, 0), inner area 5 .. w-5
    Left,     // SetCaption(text, indent, 1) from 5 + indent
    AtIndent, // alignment 3: unformatted from x = indent
    Area,     // a text rectangle given by the window
};

struct Caption
{
    Caption() = default;
    Caption(QString section_, int key_, int cellHeight_, bool bold_, CaptionLayout layout_, int indent_ = 0,
            QRect area_ = {}, bool areaLeft_ = false)
        : section(std::move(section_)), key(key_), cellHeight(cellHeight_), bold(bold_), layout(layout_),
          indent(indent_), area(area_), areaLeft(areaLeft_)
    {
    }

    QString section; // string.ini section, empty: the record's text
    int key = 0;
    int cellHeight = 14;
    bool bold = false;
    CaptionLayout layout = CaptionLayout::None;
    int indent = 0;
    QRect area;            // CaptionLayout::Area, in control coordinates
    bool areaLeft = false; // left-aligned in the area instead of centred
};

struct Control
{
    Control() = default;
    Control(int number_, QString name_, QRect rect_, Look look_, QString text_ = {}, bool flag_ = false,
            Icon icon_ = Icon::None, Caption caption_ = {}, unsigned sets_ = 0, int param_ = 0)
        : number(number_), name(std::move(name_)), rect(rect_), look(look_), text(std::move(text_)),
          flag(flag_), icon(icon_), caption(std::move(caption_)), sets(sets_), param(param_)
    {
    }

    int number = 0;
    QString name;
    QRect rect;
    Look look = Look::Button;
    QString text; // the record's text field: a tooltip or a caption
    bool flag = false;
    Icon icon = Icon::None;
    Caption caption;
    // Bit k set: the control is drawn on picture set k (pages of a panel,
    // kinds of a box). 0 means every set.
    unsigned sets = 0;
    // Extra value a look needs: segment count, stage index, 1-based level.
    int param = 0;
};

struct PositionSection
{
    QString name;
    std::vector<Control> controls;
};

// One image section: the pictures of one page or kind.
struct PictureSet
{
    QString section; // "Screen", "Screen_1", ...
    QString prefix;  // file name stem
    QStringList keys = {QStringLiteral("Main"), QStringLiteral("Over"), QStringLiteral("Down"),
                        QStringLiteral("Disabled")};
    bool mask = true;
    // The main window's second set of looks for its panel button.
    bool alternate = false;
};

// Paints everything of a window that is not a control, for one picture set.
using BackdropPainter = std::function<void(class QPainter&, int set)>;
// Paints a control the generic looks cannot draw (a window's own pictures).
using CustomLookPainter = std::function<bool(QPainter&, const Control&, State, bool alternate)>;

struct SkinWindow
{
    QString skinName; // "skin_main"
    QSize size;
    std::vector<PictureSet> sets;
    std::vector<PositionSection> positions;
    BackdropPainter backdrop;
    CustomLookPainter custom;
    // The window's outline; pure white outside it in the mask.
    std::function<QPainterPath()> shape;
    QString maskFile; // shared by all sets when not empty
};

// One picture file of the skin folder, rendered.
struct Picture
{
    QString fileName;
    QImage image;
};

// The whole skin set: skin files (name -> INI text) and pictures.
struct SkinSet
{
    std::map<QString, QByteArray> files; // file name in skins/ -> content
    std::vector<Picture> pictures;
};

// Renders one window into pictures and its skin file.
void RenderWindow(const SkinWindow& window, SkinSet& out);

// The descriptions, one function per window.
SkinWindow MainWindowSkin();
SkinWindow PanelSkin();
SkinWindow MacroEditorSkin();
SkinWindow SingleKeySkin();
SkinWindow EditMenuSkin();
SkinWindow ProfileMenuSkin();
SkinWindow ProgramsSkin();
SkinWindow RunningSkin();
SkinWindow DpiSkin();
SkinWindow ColourSkin();
SkinWindow WarningSkin();
// The image menus: fixed JPEG names, no skin file.
void RenderMenus(SkinSet& out);

// Every window with a skin file, in one list.
std::vector<SkinWindow> AllWindows();

// Every window and menu, and string.ini.
SkinSet BuildSkinSet();

// Captions that do not fit their control, as readable lines.
QStringList CheckCaptions(const SkinWindow& window);
// Texts the program puts into skin controls at run time (function names,
// warning messages) that do not fit the room the skin gives them.
QStringList CheckProgramTexts();

// The colour the LED palette shows in cell 1..229.
QColor PaletteCellColour(int cell);

} // namespace skingen
