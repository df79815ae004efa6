/*
 * Lays out the statement form and turns its fields into a report preview. Choosing a vehicle looks
 * up its plate and year; extrato() copies the widgets into one value, which visualizar() passes to
 * montarExtrato and then to the viewer. The registration text is remembered between uses: it is
 * loaded when the dialog opens, compared with inscricaoGravada_ and stored again when its field
 * loses the focus or a preview starts. Errors raised while building the report are shown and stop
 * the preview.
 */
#include "cadastros/ui/extrato_abastecimento.h"

#include "cadastros/veiculos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// Fixes the height to the given number of text lines plus 12 pixels, so memo(3) with a line
// spacing of 16 is 60 pixels high. Tab leaves the box instead of being typed into it.
QPlainTextEdit* memo(int linhas, const QString& texto = {}) {
    auto* m = new QPlainTextEdit(texto);
    m->setTabChangesFocus(true);
    m->setFixedHeight(m->fontMetrics().lineSpacing() * linhas + 12);
    return m;
}

// Takes digits only and may stay empty; the validator is owned by the edit it serves.
QLineEdit* digitos() {
    auto* e = new QLineEdit;
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

}  // namespace

Tfrmextratoabastecimento::Tfrmextratoabastecimento(const QString& loja, QWidget* pai) : QDialog(pai), loja_(loja) {
    setObjectName(QStringLiteral("Tfrmextratoabastecimento"));
    setWindowTitle(QStringLiteral("Extrato de Abastecimento"));
    eLogo = new QLineEdit(logoPadraoExtrato());
    eLogo->setReadOnly(true);
    bLogo = new QPushButton(QStringLiteral("..."));
    bLogo->setFixedWidth(32);
    // QDialog makes its push buttons auto-default, so without this Enter in a line edit could
    // press the button.
    bLogo->setAutoDefault(false);
    auto* linhaLogo = new QHBoxLayout;
    linhaLogo->addWidget(eLogo, 1);
    linhaLogo->addWidget(bLogo);
    mSubTexto = memo(3, subTextoPadraoExtrato());
    eInsc = new QLineEdit;
    cCarro = new QComboBox;
    ePlaca = new QLineEdit;
    ePlaca->setReadOnly(true);
    eAno = new QLineEdit;
    eAno->setReadOnly(true);
    auto* linhaCarro = new QHBoxLayout;
    linhaCarro->addWidget(cCarro, 1);
    linhaCarro->addWidget(new QLabel(QStringLiteral("Placa")));
    linhaCarro->addWidget(ePlaca);
    linhaCarro->addWidget(new QLabel(QStringLiteral("Ano:")));
    linhaCarro->addWidget(eAno);
    eQtd = digitos();
    mEndereco = memo(3);
    eTelefone = digitos();
    mLocal = memo(2);
    mRodape = memo(3, rodapePadraoExtrato());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Logo:"), linhaLogo);
    form->addRow(QStringLiteral("Sub-Texto"), mSubTexto);
    form->addRow(QStringLiteral("Inscrição:"), eInsc);
    form->addRow(QStringLiteral("Carro:"), linhaCarro);
    form->addRow(QStringLiteral("Quantidade Abastecida:"), eQtd);
    form->addRow(QStringLiteral("Endereço de Entrega:"), mEndereco);
    form->addRow(QStringLiteral("Telefone:"), eTelefone);
    form->addRow(QStringLiteral("Local do Abastecimento:"), mLocal);
    form->addRow(QStringLiteral("Rodapé:"), mRodape);

    bVisualizar = new QPushButton(QStringLiteral("Visualizar"));
    bFechar = new QPushButton(QStringLiteral("ESC | Fechar"));
    bVisualizar->setAutoDefault(false);
    bFechar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(bVisualizar);
    botoes->addWidget(bFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addStretch(1);
    l->addLayout(botoes);
    resize(620, 600);

    connect(bFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bVisualizar, &QPushButton::clicked, this, &Tfrmextratoabastecimento::visualizar);
    connect(bLogo, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Logo"), QString(),
                                                             QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
        // A cancelled file dialog returns an empty string and keeps the current logo.
        if (!arquivo.isEmpty())
            eLogo->setText(arquivo);
    });
    connect(cCarro, &QComboBox::currentTextChanged, this, &Tfrmextratoabastecimento::escolherCarro);
    eInsc->installEventFilter(this);

    try {
        // Signals stay blocked while the list is filled, because adding the first item selects it
        // and would run escolherCarro; index -1 then leaves no vehicle chosen.
        cCarro->blockSignals(true);
        cCarro->addItems(nomesVeiculos(core::frmmodulo().Conexao));
        cCarro->setCurrentIndex(-1);
        cCarro->blockSignals(false);
        // The loaded text is also the reference for lembrar(), so an unchanged field is not
        // written back.
        inscricaoGravada_ = inscricaoLembrada();
        eInsc->setText(inscricaoGravada_);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

// A name that matches no vehicle clears both fields, so the previous vehicle's plate and year do
// not linger.
void Tfrmextratoabastecimento::escolherCarro(const QString& nome) {
    const std::optional<Veiculo> v = veiculoPorNome(core::frmmodulo().Conexao, nome);
    ePlaca->setText(v ? v->PLACA : QString());
    eAno->setText(v ? v->ANO : QString());
}

bool Tfrmextratoabastecimento::eventFilter(QObject* o, QEvent* e) {
    // The focus change is only observed here; the event still goes on to the base and the edit.
    if (o == eInsc && e->type() == QEvent::FocusOut)
        lembrar();
    return QDialog::eventFilter(o, e);
}

// The reference moves only after lembrarInscricao succeeds, so after a core::Erro the next focus
// loss or preview tries again.
void Tfrmextratoabastecimento::lembrar() {
    if (eInsc->text() == inscricaoGravada_)
        return;
    try {
        lembrarInscricao(eInsc->text());
        inscricaoGravada_ = eInsc->text();
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
    }
}

ExtratoAbastecimento Tfrmextratoabastecimento::extrato(const QDateTime& agora) const {
    ExtratoAbastecimento x;
    x.Logo = eLogo->text();
    x.SubTexto = mSubTexto->toPlainText();
    x.Insc = eInsc->text();
    x.Nome = loja_;
    // With no vehicle chosen the text stays empty and carroExtrato is not called.
    x.Carro = cCarro->currentIndex() >= 0 ? carroExtrato(cCarro->currentText(), eAno->text()) : QString();
    x.Placa = ePlaca->text();
    x.Qtdlitros = eQtd->text();
    x.Enderec = mEndereco->toPlainText();
    x.Telefone = eTelefone->text();
    x.localabast = mLocal->toPlainText();
    x.TextoInforme = mRodape->toPlainText();
    x.DataAtual = agora;
    return x;
}

void Tfrmextratoabastecimento::visualizar() {
    // Covers a preview started while the edit still has the focus; if the text is already stored
    // this does nothing.
    lembrar();
    platform::Documento doc;
    try {
        doc = montarExtrato(extrato(QDateTime::currentDateTime()));
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    }
    platform::visualizarRelatorio(this, doc, QStringLiteral("Extrato de Abastecimento"));
}

}  // namespace cadastros
