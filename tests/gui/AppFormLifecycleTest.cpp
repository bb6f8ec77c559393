#include "gui/TAppForm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

TEST(AppFormLifecycle, ShowsTheCaptionAndDeletesTheWorkingDatabaseOnClose)
{
    testsupport::ProgramFolder folder;
    TAppForm form(folder.options());
    form.show();
    EXPECT_EQ(form.windowTitle(), "QUORBIT - Cardwright");
    const QString db = form.workspace().DatabaseFile();
    EXPECT_TRUE(QFileInfo::exists(db));

    QTRY_COMPARE_WITH_TIMEOUT(form.workspace().ActiveBookNo, 1, 2000); // the first load ran
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(QFileInfo::exists(db));
}
