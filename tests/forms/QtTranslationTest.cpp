// Qt's own texts in the interface's language, whatever the locale: the
// typed line's context menu and the standard buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <memory>

namespace {

TEST(QtTranslation, ContextMenusAndStandardButtonsSpeakRussian) {
  QLineEdit line(QStringLiteral("F J"));
  const std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
  EXPECT_TRUE(texts.contains(QString::fromUtf8("&Копировать"))) << texts.join(", ").toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Выделить всё"))) << texts.join(", ").toStdString();

  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Отмена"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QString::fromUtf8("Закрыть"));
}

}  // namespace
