// The client start dialog.
#include "cadastros/ui/cliente_inicio.h"

#include "cadastros/cliente.h"
#include "cadastros/erro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace cadastros {

namespace {

// Index 1 is the second item added in the constructor, so the order of the two kinds there must
// hold.
bool juridica(const QComboBox* c) { return c->currentIndex() == 1; }

}  // namespace

Tfrmcliente_inicio::Tfrmcliente_inicio(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcliente_inicio"));
    setWindowTitle(QStringLiteral("Incluir novo CLIENTE"));
    auto* f = new QFormLayout(this);
    cbpessoa = new QComboBox;
    cbpessoa->addItems({QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    ldocumento = new QLabel(QStringLiteral("CPF:"));
    edocumento = new QLineEdit;
    // A CNPJ with its separators, as in 00.000.000/0000-00, takes 18 characters.
    edocumento->setMaxLength(18);
    // digits and the separators; letters too, for the alphanumeric CNPJ
    edocumento->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z./-]*")), edocumento));
    f->addRow(QStringLiteral("Pessoa:"), cbpessoa);
    f->addRow(ldocumento, edocumento);
    auto* cancelar = new QAction(QStringLiteral("Cancelar"), this);
    // Escape ends in reject() with vinicio_aceito still false.
    cancelar->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(cancelar);
    connect(cancelar, &QAction::triggered, this, &QDialog::reject);
    connect(cbpessoa, &QComboBox::currentIndexChanged, this,
            [this] { ldocumento->setText(juridica(cbpessoa) ? QStringLiteral("CNPJ:") : QStringLiteral("CPF:")); });
    // textEdited fires for typing but not for setText, so the upper-casing does not call itself
    // again.
    connect(edocumento, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edocumento->setText(t.toUpper());
    });
    cbpessoa->installEventFilter(this);
    edocumento->installEventFilter(this);
    cbpessoa->setFocus();
}

// Enter moves from the person kind to the document and from there confirms; returning true keeps
// the key from the widget and from the dialog.
bool Tfrmcliente_inicio::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (o == cbpessoa)
                edocumento->setFocus();
            else
                confirmar();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The dialog stays open on a refused document, a failed search or a declined jump to the existing
// client; otherwise it closes, with the result fields set before accept() or reject().
void Tfrmcliente_inicio::confirmar() {
    QString documento = edocumento->text();
    // A blank document skips both the check and the search, so a client can be started without
    // one.
    if (!documento.trimmed().isEmpty()) {
        try {
            documento = documentoCliente(juridica(cbpessoa) ? 2 : 1, documento);
        } catch (const core::Erro& e) {
            const auto* c = dynamic_cast<const ErroCadastro*>(&e);
            core::dialogos().erro(c ? c->titulo() : QStringLiteral("Atenção"), e.texto());
            edocumento->setFocus();
            return;
        }
        // The form returned by documentoCliente replaces the typed one, so the edit, the search
        // and the result hold the same text.
        edocumento->setText(documento);
        std::optional<Cliente> existente;
        try {
            existente = clientePorDocumento(core::frmmodulo().Conexao, documento);
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            return;
        }
        if (existente) {
            if (core::dialogos().pergunta(QStringLiteral("Atenção"),
                                          QStringLiteral("Existe um cliente cadastrado com este CPF/CNPJ! Deseja "
                                                         "cancelar esta ficha de cadastro e ir até a ficha deste "
                                                         "cliente?"),
                                          false, core::IconePergunta::Aviso)) {
                // A non-empty code sets this rejection apart from a plain cancel, which leaves
                // codigoExistente empty.
                codigoExistente = existente->CODIGO;
                vinicio_aceito = false;
                reject();
            } else {
                edocumento->clear();
                edocumento->setFocus();
            }
            return;
        }
    } else {
        // Typed spaces alone become an empty string in vinicio_documento.
        documento.clear();
    }
    vinicio_aceito = true;
    vinicio_pessoa = cbpessoa->currentText();
    vinicio_documento = documento;
    accept();
}

}  // namespace cadastros
