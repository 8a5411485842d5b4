/*
 * Turns the sections of a skin's .ini file into pictures, button positions and strings, and builds
 * a frameless dialog from them. LoadSkin comes first: it fills m_pictures and sizes the window
 * from it. AddButton then hands those pictures to each new button, and FinishSkin comes last,
 * dropping the button looks and applying the mask. Painting uses only m_background, which LoadSkin
 * sets to the main picture and SetBackground can replace. A missing picture key gives a warning
 * and a null picture, so loading carries on.
 */
#include "skin/skinwindow.h"

#include "platform/services.h"
#include "skin/bitmapbtn.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

namespace q5 {

namespace {

// A function-local static is built on first use, so even a caller running during static
// initialisation finds it constructed.
QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString SkinProgramFolder()
{
    const QString& folder = ProgramFolderOverride();
    return folder.isEmpty() ? platform::ProgramFolder() : folder;
}

// Reaches only SkinSetup objects made afterwards, since their constructor builds its paths from
// the folder. The slash is needed because "skins/" is appended directly: "/opt/x" is stored as
// "/opt/x/". An empty string brings back the platform's folder.
void SetSkinProgramFolder(const QString& folder)
{
    QString& stored = ProgramFolderOverride();
    stored = folder;
    if (!stored.isEmpty() && !stored.endsWith(u'/'))
        stored += u'/';
}

// Drops only this object's references; a picture lives on while another copy of its look does. The
// mask stays, as FinishSkin applies it after this call.
void SkinPictures::ReleaseTemporaries()
{
    over = SkinLook();
    down = SkinLook();
    disabled = SkinLook();
}

// The path of m_skin is built from m_skinFolder, and members are initialised in declaration order,
// so m_skinFolder must stay declared before m_skin.
SkinSetup::SkinSetup(const QString& skinName)
    : m_name(skinName), m_skinFolder(SkinProgramFolder() + QStringLiteral("skins/")),
      m_skin(m_skinFolder + skinName + QStringLiteral(".ini"))
{
    // Every key of a missing skin file reads as empty; saying so once here
    // explains the failed pictures that follow.
    if (!QFileInfo::exists(m_skin.path()))
        qCWarning(lcSkin).noquote() << "skin file" << m_skin.path() << "is missing";
}

QString SkinSetup::Value(const QString& section, const QString& key) const
{
    return m_skin.GetString(section, key, QString());
}

QString SkinSetup::PicturePath(const QString& section, const QString& key) const
{
    const QString file = Value(section, key);
    if (file.isEmpty()) {
        qCWarning(lcSkin).noquote() << m_skin.path() << "names no picture for" << section << key;
        return {};
    }
    return m_skinFolder + file;
}

QImage SkinSetup::LoadImage(const QString& section, const QString& key) const
{
    const QString path = PicturePath(section, key);
    return path.isEmpty() ? QImage() : LoadImageFile(path);
}

QPixmap SkinSetup::LoadPicture(const QString& section, const QString& key) const
{
    QImage image = LoadImage(section, key);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

SkinLook SkinSetup::DeferPicture(const QString& section, const QString& key) const
{
    // The key is resolved now, so a missing one warns at load time and gives a null look. A
    // missing file shows only when the picture is first asked for.
    const QString path = PicturePath(section, key);
    if (path.isEmpty())
        return {};
    // Capturing the path by value lets the look outlive this SkinSetup.
    return SkinLook::Deferred([path] {
        QImage image = LoadImageFile(path);
        return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
    });
}

SkinPictures SkinSetup::LoadPictures(const QString& section, bool withMask, Looks looks) const
{
    SkinPictures pictures;
    // The last picture that loaded sets the size: a 400 x 300 mask followed by a 410 x 300 main
    // picture warns and leaves 410 x 300. Null pictures leave the size alone.
    const auto note = [&](const auto& picture) {
        if (picture.isNull())
            return;
        if (pictures.size.isValid() && pictures.size != picture.size())
            qCWarning(lcSkin).noquote()
                << m_skin.path() << section << "pictures differ in size:" << picture.size() << "after"
                << pictures.size;
        pictures.size = picture.size();
    };
    if (withMask) {
        if (const QString path = PicturePath(section, QStringLiteral("Mask")); !path.isEmpty())
            pictures.mask = ReadImageFile(path);
        note(pictures.mask);
    }
    pictures.main = LoadPicture(section, QStringLiteral("Main"));
    note(pictures.main);
    // Deferred looks skip the size check, because knowing their size would mean decoding them; the
    // window size then comes from the mask and main picture alone.
    const auto look = [&](const QString& key) -> SkinLook {
        if (looks == Looks::Deferred)
            return DeferPicture(section, key);
        QPixmap picture = LoadPicture(section, key);
        note(picture);
        return picture;
    };
    pictures.down = look(QStringLiteral("Down"));
    pictures.over = look(QStringLiteral("Over"));
    // Skins without a disabled look show disabled buttons in their normal look.
    if (Value(section, QStringLiteral("Disabled")).isEmpty())
        pictures.disabled = pictures.main;
    else
        pictures.disabled = look(QStringLiteral("Disabled"));
    return pictures;
}

ButtonInfo SkinSetup::Position(const QString& section, int number) const
{
    return ParseButtonInfo(Value(section, QString::number(number)));
}

QString SkinSetup::String(const QString& section, int number) const
{
    // Made on the first request and then kept. The path holds no skin name, so the skins in one
    // folder share their strings.
    if (!m_strings)
        m_strings.emplace(m_skinFolder + QStringLiteral("string.ini"));
    return m_strings->GetString(section, QString::number(number), QString());
}

CBitmapBtn* SkinSetup::CreateButton(QWidget* parent, const ButtonInfo& info, const SkinPictures& pictures)
{
    auto* button = new CBitmapBtn(info.rect.toQRect(), parent);
    // A deferred look whose file is missing is not null, so it does not fall back to the main
    // picture here.
    button->SetBitmaps(info.rect, pictures.main, pictures.over, pictures.down,
                       pictures.disabled.isNull() ? SkinLook(pictures.main) : pictures.disabled);
    return button;
}

CSkinWindow::CSkinWindow(const QString& skinName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::FramelessWindowHint), m_setup(skinName)
{
    // The background picture covers the window; erasing first would only flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The returned reference is to m_pictures itself, so changes a caller makes through it reach the
// buttons added afterwards.
SkinPictures& CSkinWindow::LoadSkin(const QString& imageSection, bool withMask, SkinSetup::Looks looks)
{
    m_pictures = m_setup.LoadPictures(imageSection, withMask, looks);
    m_background = m_pictures.main;
    if (m_pictures.size.isValid())
        resize(m_pictures.size);
    else
        qCWarning(lcSkin).noquote() << "no picture of" << m_setup.SkinFile().path() << imageSection
                                    << "loaded; the window keeps its size";
    return m_pictures;
}

CBitmapBtn* CSkinWindow::AddButton(const QString& positionSection, int number)
{
    CBitmapBtn* button = AddButton(Position(positionSection, number));
    // Button 3 of section "Play" is named "Play_3", which findChild can look up.
    button->setObjectName(positionSection + u'_' + QString::number(number));
    return button;
}

// Call it before FinishSkin; afterwards the hover and pressed looks in m_pictures are null.
CBitmapBtn* CSkinWindow::AddButton(const ButtonInfo& info)
{
    return SkinSetup::CreateButton(this, info, m_pictures);
}

void CSkinWindow::FinishSkin()
{
    m_pictures.ReleaseTemporaries();
    ApplyMask(m_pictures.mask);
    update();
}

// False means the window's shape was left as it was.
bool CSkinWindow::ApplyMask(const QImage& mask)
{
    const std::optional<QRegion> region = RegionFromMask(mask);
    if (!region)
        return false;
    // Qt reads an empty mask as "no mask"; a window that shows nothing at all
    // could never be closed, so a blank mask keeps the rectangle.
    if (region->isEmpty()) {
        qCWarning(lcSkin).noquote() << "the mask of" << m_setup.SkinFile().path()
                                    << "has no inside pixel; the window stays rectangular";
        return false;
    }
    setMask(*region);
    return true;
}

// The window keeps its size; paintEvent fills black around a smaller picture.
void CSkinWindow::SetBackground(const QPixmap& picture)
{
    m_background = picture;
    update();
}

// On true the caller should not pass the event on to QDialog, which closes on Escape and clicks
// the default button on Enter.
bool CSkinWindow::SwallowEndKeys(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    default:
        return false;
    }
}

// WA_OpaquePaintEvent stops Qt from clearing the window first, so this has to cover it all: a 300
// pixel wide picture in a 320 pixel wide window would otherwise leave 20 columns undefined.
void CSkinWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only a broken skin leaves part of the window uncovered; black is
    // better there than whatever the buffer held.
    if (m_background.isNull() || m_background.width() < width() || m_background.height() < height())
        painter.fillRect(rect(), Qt::black);
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
}

} // namespace q5
