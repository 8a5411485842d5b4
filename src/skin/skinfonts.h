#pragma once

#include <QFont>
#include <QStringView>

// The two faces the skins were designed with. They are asked for by name;
// where they are not installed the program substitutes Open Sans, so the
// look does not depend on what the machine happens to have.

namespace q5 {

inline constexpr QStringView kFaceRegular = u"MyriadPro-Regular";
inline constexpr QStringView kFaceBold = u"MyriadPro-Bold";

// Registers the substitutes. Call once at start; SkinFont calls it too, so
// the order does not matter. Needs the GUI application object.
void RegisterSkinFonts();

// The font of `face` with `height` meant as the skins mean it: a positive
// height is the whole character cell (ascent plus descent) in pixels, a
// negative one the em size, 0 the default size. The bold face, and `bold`,
// give the bold weight.
QFont SkinFont(QStringView face, int height, bool bold = false);

} // namespace q5
