#include "QtText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <map>
#include <utility>

namespace forms {

QString ToQt(const AnsiString& text) {
  QString out;
  out.reserve(text.Length());
  for (const char byte : text.View())
    out.append(QChar(static_cast<char16_t>(cp1251::ToUnicode(static_cast<unsigned char>(byte)))));
  return out;
}

char ByteOf(QChar character) {
  const int byte = cp1251::FromUnicode(character.unicode());
  return byte < 0 ? '?' : static_cast<char>(byte);
}

AnsiString FromQt(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  // A pair of surrogates is one character without a Windows-1251 form.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    bytes += ByteOf(text[i]);
  }
  return AnsiString(std::move(bytes));
}

QColor ToQColor(TColor color) {
  if (color == clBtnFace) return QApplication::palette().color(QPalette::Button);
  if (color == clWindowText) return QApplication::palette().color(QPalette::WindowText);
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
  return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
         static_cast<TColor>(color.blue()) << 16;
}

namespace {

const QStringList& FontFamilies() {
  static const QStringList families = [] {
    const QString designed = QStringLiteral("MS Sans Serif");
    QStringList list;
    if (QFontDatabase::hasFamily(designed)) list << designed;
    list << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans") << QStringLiteral("Sans Serif");
    return list;
  }();
  return families;
}

}  // namespace

QFont MakeFont(const TFontDecl& decl) {
  // Made once for each size and weight: the windows' components share a few
  // fonts, and a shared one is cheap to hand to a widget. Never freed, as the
  // fonts may not outlive Qt's font cache.
  static auto* const made = new std::map<std::pair<int, bool>, QFont>;
  const auto [found, fresh] = made->try_emplace({decl.Pixels, decl.Bold});
  if (fresh) {
    QFont& font = found->second;
    font.setFamilies(FontFamilies());
    font.setPixelSize(decl.Pixels);
    font.setBold(decl.Bold);
    // Latin and Cyrillic need no shaping: without it Qt maps characters to
    // glyphs directly, kerning kept, instead of running every text through
    // HarfBuzz at each change and paint.
    font.setStyleStrategy(QFont::PreferNoShaping);
  }
  return found->second;
}

}  // namespace forms
