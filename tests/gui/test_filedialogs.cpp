// The Qt file dialogs behind the program's file-dialog interface: dark like
// the skin, large enough to show their columns, and starting where the last
// file of the same kind was chosen.
#include "desktop/guiservices.h"
#include "platform/platformtest.h"
#include "skin/skinpalette.h"
#include "support/guiapp.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace q5;
using platform::QtFileDialogs;

namespace {

const QString kMappings = QStringLiteral("Mapping File (*.map)");
const QString kPrograms = QStringLiteral("All files (*)");

class FileDialogsTest : public ::testing::Test
{
protected:
    QString Folder(const QString& name)
    {
        const QString path = m_dir.path() + u'/' + name;
        QDir().mkpath(path);
        return path;
    }

    // Runs `open` and, once its dialog is up, `during` with it. A dialog that
    // `during` leaves open is rejected and the test fails.
    QString Run(const std::function<QString()>& open, const std::function<void(QFileDialog&)>& during)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            during(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        poll.start();
        return open();
    }

    // Types `name` into the dialog's file-name field and presses Enter.
    static void Choose(QFileDialog& dialog, const QString& name)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        // What Enter in the field does; accept() is not public.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
    }

    test::GuiApplicationFirst m_app;
    QTemporaryDir m_dir;
    QtFileDialogs m_dialogs;
};

TEST_F(FileDialogsTest, DarkLargeAndWithColumnsThatShowTheirValues)
{
    const QString folder = Folder(QStringLiteral("maps"));
    test::WriteFile(folder + QStringLiteral("/layout.map"), QByteArray(13 * 1024 + 300, 'x'));
    m_dialogs.setPalette(StandardDialogPalette());

    const QString chosen =
        Run([&] { return m_dialogs.OpenFile(QStringLiteral("Import"), folder, kMappings); },
            [&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.palette().color(QPalette::Window),
                          StandardDialogPalette().color(QPalette::Window));
                EXPECT_EQ(dialog.palette().color(QPalette::Base), QColor(Qt::black));
                EXPECT_EQ(dialog.palette().color(QPalette::Text), QColor(Qt::white));
                EXPECT_GE(dialog.width(), QtFileDialogs::kMinimumSize.width());
                EXPECT_GE(dialog.height(), QtFileDialogs::kMinimumSize.height());
                EXPECT_EQ(dialog.viewMode(), QFileDialog::Detail);

                auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                ASSERT_NE(view, nullptr);
                ASSERT_TRUE(view->isVisible());
                // The folder is read in the background.
                QModelIndex size;
                ASSERT_TRUE(test::WaitFor([&] {
                    const QModelIndex root = view->rootIndex();
                    for (int row = 0; row < view->model()->rowCount(root); ++row) {
                        const QModelIndex name = view->model()->index(row, 0, root);
                        if (name.data().toString() == QStringLiteral("layout.map"))
                            size = name.siblingAtColumn(1);
                    }
                    return size.isValid();
                }));
                const QString text = size.data().toString();
                EXPECT_TRUE(text.contains(QStringLiteral("KiB"))) << text.toStdString();
                const QHeaderView* header = view->header();
                EXPECT_TRUE(test::WaitFor([&] {
                    return header->sectionSize(1) >= view->fontMetrics().horizontalAdvance(text);
                })) << header->sectionSize(1)
                    << " for " << text.toStdString();
                for (int column = 1; column < header->count(); ++column)
                    EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents);
                Choose(dialog, QStringLiteral("layout.map"));
            });
    EXPECT_EQ(chosen, folder + QStringLiteral("/layout.map"));
}

TEST_F(FileDialogsTest, EachKindOfFileStartsWhereItsLastFileWasChosen)
{
    const QString start = Folder(QStringLiteral("start"));
    const QString other = Folder(QStringLiteral("elsewhere"));
    test::WriteFile(other + QStringLiteral("/mine.map"), "[GROUP]\nLedColor=1\n");
    test::WriteFile(other + QStringLiteral("/tool.sh"), "#!/bin/sh\n");

    // Before anything was chosen: where the caller says.
    QString shownIn;
    const QString chosen = Run([&] { return m_dialogs.OpenFile(QStringLiteral("Import"), start, kMappings); },
                               [&](QFileDialog& dialog) {
                                   shownIn = dialog.directory().absolutePath();
                                   Choose(dialog, other + QStringLiteral("/mine.map"));
                               });
    EXPECT_EQ(shownIn, start);
    EXPECT_EQ(chosen, other + QStringLiteral("/mine.map"));

    // Mappings now start there, for saving as well, with the suggested name
    // kept; programs still start where they are asked to.
    const struct
    {
        const char* what;
        QString filter;
        QString asked;
        QString expected;
    } rows[] = {
        {"mapping, folder", kMappings, start, other},
        {"mapping, folder with slash", kMappings, start + u'/', other},
        {"mapping, suggested name", kMappings, start + QStringLiteral("/new.map"),
         other + QStringLiteral("/new.map")},
        {"program", kPrograms, start, start},
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_dialogs.StartPath(row.asked, row.filter), row.expected) << row.what;

    const QString cancelled =
        Run([&] { return m_dialogs.OpenFile(QStringLiteral("Import"), start, kMappings); },
            [&](QFileDialog& dialog) {
                shownIn = dialog.directory().absolutePath();
                dialog.reject();
            });
    EXPECT_EQ(shownIn, other);
    EXPECT_TRUE(cancelled.isEmpty());

    const QString saved = Run([&] { return m_dialogs.SaveFile(QStringLiteral("Export"), start, kMappings); },
                              [&](QFileDialog& dialog) {
                                  shownIn = dialog.directory().absolutePath();
                                  Choose(dialog, QStringLiteral("exported"));
                              });
    EXPECT_EQ(shownIn, other);
    EXPECT_EQ(saved, other + QStringLiteral("/exported.map"));
}

} // namespace
