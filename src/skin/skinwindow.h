#pragma once

#include "public/inifile.h"
#include "skin/imageprocess.h"
#include "skin/skinlook.h"

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

// The set-up every skinned window repeats: find its skin file, load its
// pictures, size the window to them, build skinned buttons at the skin's
// positions, take captions from the string table, give the window its shape
// and paint the background picture.
//
// A window with one picture set:
//
//     CWarningDlg::CWarningDlg(QWidget* parent, int message, int kind)
//         : CSkinWindow(QStringLiteral("skin_warn"), parent), m_message(message), m_kind(kind)
//     {
//         LoadSkin(QStringLiteral("Screen_%1").arg(m_kind));
//         m_first = AddButton(QStringLiteral("BUTTONPOS_%1").arg(m_kind), 1);
//         m_first->SetCaption(String(QStringLiteral("STRING_WARNING"), 1));
//         FinishSkin(); // releases Over/Down/Disabled, applies the mask
//     }
//
// A window with several picture sets (the settings panel's pages) loads each
// with Skin().LoadPictures(), builds buttons with SkinSetup::CreateButton()
// from the set it wants, switches the background with SetBackground() and
// shapes itself with ApplyMask().

namespace q5 {

class CBitmapBtn;

// The program folder the skins are read from (ending in '/'): the
// executable's folder unless a test set another.
QString SkinProgramFolder();
// For tests: read skins from `folder`/skins/; an empty folder goes back to
// the executable's folder.
void SetSkinProgramFolder(const QString& folder);

// The pictures of one image section. Over, Down and Disabled are needed only
// while buttons cut their looks; Main and Mask stay with the window.
struct SkinPictures
{
    QPixmap main;
    SkinLook over;
    SkinLook down;
    SkinLook disabled; // Main when the section names no Disabled picture
    QImage mask;       // null when the section was loaded without a shape
    // The size of the last picture that loaded (Mask, Main, Down, Over,
    // Disabled in that order); invalid when none did.
    QSize size;

    void ReleaseTemporaries();
};

// Reads one skin: skins/<name>.ini and skins/string.ini under the program
// folder. Every failure is logged and gives an empty value or null picture.
class SkinSetup
{
public:
    explicit SkinSetup(const QString& skinName);

    const QString& skinName() const { return m_name; }
    // <program folder>/skins/
    const QString& SkinFolder() const { return m_skinFolder; }
    const CIniFile& SkinFile() const { return m_skin; }

    // The value of a key of the skin file, "" when missing.
    QString Value(const QString& section, const QString& key) const;
    // The picture a key names, from the skin folder. A key that names no
    // picture is logged and gives a null picture.
    QImage LoadImage(const QString& section, const QString& key) const;
    QPixmap LoadPicture(const QString& section, const QString& key) const;
    // The same picture, decoded only when first asked for; a key that names
    // no picture is logged now and gives a null look.
    SkinLook DeferPicture(const QString& section, const QString& key) const;

    enum class Looks
    {
        Now,
        // Over, Down and Disabled are decoded when a button first shows them:
        // for a window whose first frame should show as early as it can.
        Deferred
    };
    // Main, Over, Down and Disabled of a section, and Mask when `withMask`.
    SkinPictures LoadPictures(const QString& section, bool withMask = true, Looks looks = Looks::Now) const;

    // Position record `number` of a position section; all zero when missing.
    ButtonInfo Position(const QString& section, int number) const;
    // Label `number` of a section of skins/string.ini; "" when missing.
    QString String(const QString& section, int number) const;

    // A visible button of `parent` at the record's rectangle with its four
    // looks cut from `pictures`; no caption.
    static CBitmapBtn* CreateButton(QWidget* parent, const ButtonInfo& info, const SkinPictures& pictures);

private:
    // The file a key of the skin names, in the skin's folder; empty, and
    // logged, when the key names none.
    QString PicturePath(const QString& section, const QString& key) const;

    QString m_name;
    QString m_skinFolder;
    CIniFile m_skin;
    mutable std::optional<CIniFile> m_strings;
};

// A frameless dialog drawn from its skin: paints its background picture and
// erases nothing.
class CSkinWindow : public QDialog
{
    Q_OBJECT

public:
    // Qt::FramelessWindowHint is always added to `flags`; the main window
    // passes Qt::Window for a taskbar entry.
    explicit CSkinWindow(const QString& skinName, QWidget* parent = nullptr,
                         Qt::WindowFlags flags = Qt::Dialog);

    SkinSetup& Skin() { return m_setup; }
    const SkinSetup& Skin() const { return m_setup; }

    // Loads the pictures of an image section, makes Main the background and
    // sizes the window to the pictures (the position is the caller's).
    SkinPictures& LoadSkin(const QString& imageSection = QStringLiteral("Screen"), bool withMask = true,
                           SkinSetup::Looks looks = SkinSetup::Looks::Now);
    SkinPictures& Pictures() { return m_pictures; }
    const SkinPictures& Pictures() const { return m_pictures; }

    ButtonInfo Position(const QString& section, int number) const
    {
        return m_setup.Position(section, number);
    }
    QString String(const QString& section, int number) const { return m_setup.String(section, number); }

    // A button at position record `number` of `positionSection`, its looks cut
    // from the loaded pictures; its object name is "<section>_<number>".
    CBitmapBtn* AddButton(const QString& positionSection, int number);
    CBitmapBtn* AddButton(const ButtonInfo& info);

    // Ends the set-up: releases Over, Down and Disabled and gives the window
    // the shape of the Mask picture, if it has one.
    void FinishSkin();
    // Shapes the window by a mask picture (white is outside). False, and the
    // window stays rectangular, for a null mask or one without inside pixels.
    bool ApplyMask(const QImage& mask);
    // The picture painted behind everything; Main after LoadSkin.
    void SetBackground(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    // For windows that have no default or cancel button: swallows Escape,
    // Return and Enter, which would otherwise end the dialog and whatever the
    // user had not saved. True when the key was one of them.
    static bool SwallowEndKeys(QKeyEvent* event);

private:
    SkinSetup m_setup;
    SkinPictures m_pictures;
    QPixmap m_background;
};

} // namespace q5
