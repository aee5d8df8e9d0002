// The account dialog's picture disc and its texts.

#include "app/online/AccountInfoDialog.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(AccountInfoDialog, PictureBecomesAFadedDisc)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(100, 40, 0));
    const QImage disc = AccountInfoDialog::circleAvatar(picture);
    ASSERT_EQ(disc.size(), QSize(64, 64));

    EXPECT_EQ(disc.pixelColor(32, 32), QColor(100, 40, 0));        // the centre keeps its colour
    EXPECT_EQ(disc.pixelColor(32, 0).alpha(), 0);                  // d = 1024: outside
    EXPECT_EQ(disc.pixelColor(0, 32).alpha(), 0);
    EXPECT_EQ(disc.pixelColor(63, 63).alpha(), 0);
    // d = 512: three quarters its own colour, one quarter white.
    EXPECT_EQ(disc.pixelColor(48, 48), QColor(138, 93, 63));
    EXPECT_EQ(disc.pixelColor(48, 48).alpha(), 255);

    // A picture that cannot be read gives an empty disc.
    const QImage none = AccountInfoDialog::circleAvatar(QImage());
    EXPECT_EQ(none.pixelColor(32, 32).alpha(), 0);
}

TEST(AccountInfoDialog, WithoutAServiceShowsZerosAndTheDefaultPicture)
{
    AccountInfoDialog dialog(nullptr, nullptr);
    EXPECT_EQ(AccountInfoDialog::instance(), &dialog);
    EXPECT_EQ(dialog.avatarFile(), QStringLiteral(":/toolbox/default_avatar"));
    EXPECT_TRUE(dialog.nickname().isEmpty());
    EXPECT_EQ(dialog.spaceText(), QStringLiteral("model space:0/20"));
    EXPECT_EQ(dialog.coinText(), QStringLiteral("coin number::      0"));
    EXPECT_EQ(dialog.size(), QSize(310, 210));
    EXPECT_FALSE(dialog.isVisible());
    dialog.slotShowAndUpdate();
    EXPECT_TRUE(dialog.isVisible());
}
