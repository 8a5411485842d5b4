#pragma once

#include <QFont>
#include <QStringView>

// The two faces the skins were designed with. They are asked for by name;
// where they are not installed the program substitutes Open Sans, so the
// look does not depend on what the machine happens to have.

namespace q5 {

inline constexpr QStringView kFaceRegular = u"MyriadPro-Regular";
inline constexpr QStringView kFaceBold = u"MyriadPro-Bold";

// Reading the system's font configuration (dozens of XML files and the
// font cache) is the largest single cost of a window's first frame, and it
// needs neither the toolkit nor the display. This starts it on a thread of
// its own, so it runs while the program sets up everything else; the first
// skin font waits for it. Call once, as early as possible; without it the
// first font reads the configuration itself.
void PreloadSkinFonts();

// While it lives, after the application object is made and before it goes,
// the preloading thread also fills the toolkit's list of fonts.
class SkinFontPreloadWithApplication
{
public:
    SkinFontPreloadWithApplication();
    ~SkinFontPreloadWithApplication();
    SkinFontPreloadWithApplication(const SkinFontPreloadWithApplication&) = delete;
    SkinFontPreloadWithApplication& operator=(const SkinFontPreloadWithApplication&) = delete;
};

// Registers the substitutes. SkinFont calls it before the first font is
// made; calling it again costs nothing. Needs the GUI application object.
void RegisterSkinFonts();

// The font of `face` with `height` meant as the skins mean it: a positive
// height is the whole character cell (ascent plus descent) in pixels, a
// negative one the em size, 0 the default size. The bold face, and `bold`,
// give the bold weight.
QFont SkinFont(QStringView face, int height, bool bold = false);

} // namespace q5
