#include "mainwindow/programicon.h"

#include "resources/resourcepaths.h"

#include <QApplication>
#include <QIcon>

namespace q5 {

void UseProgramIcon()
{
    static bool set = false;
    if (set)
        return;
    set = true;
    resources::Init();
    // Every window without an icon of its own shows the application's, also
    // one already on the screen.
    QApplication::setWindowIcon(QIcon(resources::ProgramIconPath()));
}

} // namespace q5
