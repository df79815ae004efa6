#include "core/ui/campos.h"

#include "core/texto.h"

#include <QFontMetrics>
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace core {

namespace {

// The validator turns the text before the box holds it, so every signal sees
// the upper-case text; maiusculas keeps the length, so the cursor stays put.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = maiusculas(texto);
        return Acceptable;
    }
};

}  // namespace

void campoMaiusculas(QLineEdit* campo) { campo->setValidator(new Maiusculas(campo)); }

void campoData(QLineEdit* campo) {
    campo->setInputMask(QStringLiteral("99/99/9999; "));
    larguraPara(campo, QStringLiteral("00/00/0000"));
}

DataDigitada lerCampoData(const QLineEdit* campo) { return lerDataDigitada(campo->text()); }

void mostrarData(QLineEdit* campo, const QDate& data) { campo->setText(textoDataCampo(data)); }

void larguraPara(QLineEdit* campo, const QString& maisLongo) {
    // the frame, the text margins and the cursor: a character's width more
    const QFontMetrics fm(campo->font());
    const QMargins m = campo->textMargins();
    campo->setMinimumWidth(fm.horizontalAdvance(maisLongo + QLatin1Char('0')) + m.left() + m.right() + 8);
}

void filtroSelecionar(QComboBox* lista, std::function<std::optional<QString>()> localizar) {
    QObject::connect(lista, &QComboBox::activated, lista, [lista, localizar = std::move(localizar)](int i) {
        if (lista->itemText(i) != QLatin1String("SELECIONAR"))
            return;
        const std::optional<QString> escolhido = localizar();
        if (!escolhido) {
            lista->setCurrentIndex(0);
            return;
        }
        lista->addItem(*escolhido);
        lista->setCurrentIndex(lista->count() - 1);
    });
}

}  // namespace core
