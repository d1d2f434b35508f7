// The release date the program is built with: the day of debian/changelog's newest entry, whether
// the build took it from SOURCE_DATE_EPOCH (as the package build does) or from CMakeLists.txt.
#include "Sync/ReleaseDate.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(ReleaseDateTest, IsTheDayOfTheNewestChangelogEntry)
{
    QFile changelog(CHANGELOG);
    ASSERT_TRUE(changelog.open(QIODevice::ReadOnly)) << CHANGELOG;
    // The first trailer line: " -- Name <address>  Wed, 16 Dec 2026 12:00:00 +0000".
    const QRegularExpressionMatch trailer
        = QRegularExpression(QStringLiteral("^ -- .*>  (.*)$"), QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(changelog.readAll()));
    ASSERT_TRUE(trailer.hasMatch());
    const QDateTime entry = QDateTime::fromString(trailer.captured(1), Qt::RFC2822Date);
    ASSERT_TRUE(entry.isValid()) << trailer.captured(1).toStdString();

    const QDateTime release = QDateTime::fromSecsSinceEpoch(ReleaseUnixSeconds(), QTimeZone::utc());
    EXPECT_EQ(release.date(), entry.toUTC().date());
    EXPECT_EQ(release.time(), QTime(0, 0));
}
