/*
 * Lets the user pick the issuer of the slips, and prints them or hands the job back. PainelCedente
 * loads the issuers once, resolves the typed name in sair() and keeps the match as an index that
 * escolhido() checks again against the box. The dialog around it calls sair() and then escolhido()
 * when saving: an issuer of TIPO 1 has its slips printed here, another sets continua to 1 so that
 * the caller goes on. Both ways close the dialog as accepted, so the caller has to read continua
 * to tell them apart.
 */
#include "financeiro/ui/contasreceber_cedente.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "financeiro/ui/boleto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace financeiro {

namespace {

QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace

PainelCedente::PainelCedente(QWidget* pai) : QWidget(pai) {
    COMBOCEDENTE = escolhaEmTabela({QStringLiteral("CEDENTE"), QStringLiteral("BANCO"), QStringLiteral("AGÊNCIA"),
                                    QStringLiteral("CONTA")});
    COMBOCEDENTE->setObjectName(QStringLiteral("COMBOCEDENTE"));
    // Without focus these fields are skipped by focusNextChild(), so Enter goes from the issuer
    // straight to the instructions.
    auto leitura = [] {
        auto* e = new QLineEdit;
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    ebanco = leitura();
    eagencia = leitura();
    econta = leitura();
    einstrucao1 = new QLineEdit;
    einstrucao2 = new QLineEdit;
    einstrucao3 = new QLineEdit;
    for (QLineEdit* e : {einstrucao1, einstrucao2, einstrucao3})
        e->setMaxLength(80);
    auto* f = new QFormLayout(this);
    f->setContentsMargins(0, 0, 0, 0);
    f->addRow(QStringLiteral("Cedente:"), COMBOCEDENTE);
    auto* conta = new QHBoxLayout;
    conta->addWidget(ebanco, 2);
    conta->addWidget(eagencia, 1);
    conta->addWidget(econta, 1);
    f->addRow(QStringLiteral("Banco: / Agência: / Conta:"), conta);
    f->addRow(QStringLiteral("Instruções:"), einstrucao1);
    f->addRow(QString(), einstrucao2);
    f->addRow(QString(), einstrucao3);
    // lineEdit() is null on a box that is not editable, so escolhaEmTabela() has to return an
    // editable one.
    COMBOCEDENTE->lineEdit()->installEventFilter(this);

    try {
        cedentes_ = cedentesPorDescricao(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        // A failed load leaves the list empty; the panel is still built and the dialog opens.
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    preencherEscolha(COMBOCEDENTE, linhasCedentes(cedentes_));
}

// An empty box returns early and leaves atual_ and the fields as they were; the comparison in
// escolhido() is what keeps that older match from being used.
void PainelCedente::sair() {
    const QString texto = COMBOCEDENTE->currentText().trimmed();
    if (texto.isEmpty())
        return;
    if (const int i = cedenteNomeado(cedentes_, texto); i >= 0) {
        const QVariantMap& c = cedentes_[i];
        atual_ = i;
        ebanco->setText(c.value(QStringLiteral("BANCO")).toString());
        eagencia->setText(c.value(QStringLiteral("AGENCIA")).toString());
        econta->setText(c.value(QStringLiteral("CODCONTA")).toString());
        einstrucao1->setText(c.value(QStringLiteral("INSTRUCOES_1")).toString());
        einstrucao2->setText(c.value(QStringLiteral("INSTRUCOES_2")).toString());
        einstrucao3->setText(c.value(QStringLiteral("INSTRUCOES_3")).toString());
        return;
    }
    // Cleared before the message so that escolhido() gives null from here on, even while the
    // message is open.
    atual_ = -1;
    core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cedente/Conta não localizado!"));
    COMBOCEDENTE->setFocus();
}

// The pointer leads into cedentes_, which is filled once in the constructor, so it stays valid as
// long as the panel. The test on atual_ comes first because -1 cannot index the list.
const QVariantMap* PainelCedente::escolhido() const {
    // the box must still name the issuer that was found
    if (atual_ < 0 || cedentes_[atual_].value(QStringLiteral("DESCRICAO")).toString().trimmed().compare(
                          COMBOCEDENTE->currentText().trimmed(), Qt::CaseInsensitive) != 0)
        return nullptr;
    return &cedentes_[atual_];
}

QStringList PainelCedente::instrucoes() const { return {einstrucao1->text(), einstrucao2->text(), einstrucao3->text()}; }

// Opening the drop-down list takes the focus with PopupFocusReason, and the box itself may still
// hold it; neither counts as leaving, so the name is not checked in mid-choice.
bool PainelCedente::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == COMBOCEDENTE->lineEdit() && e->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && !COMBOCEDENTE->hasFocus())
        sair();
    return QWidget::eventFilter(alvo, e);
}

Tfrmcontasreceber_cedente::Tfrmcontasreceber_cedente(const QString& codcliente, const QStringList& marcadas,
                                                     QWidget* pai)
    : QDialog(pai), codcliente_(codcliente), marcadas_(marcadas) {
    setObjectName(QStringLiteral("frmcontasreceber_cedente"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Gerar Boleto"));
    painel = new PainelCedente;
    bgravar = new QPushButton(QStringLiteral("Gravar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // With auto-default on, Enter in a text field would press a button instead of moving on.
    for (QPushButton* b : {bgravar, bcancelar})
        b->setAutoDefault(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(painel);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    l->addLayout(botoes);
    resize(640, 230);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_cedente::gravar);
    connect(bcancelar, &QPushButton::clicked, this, [this] {
        continua = 0;
        reject();
    });
    // Escape and the window's close button reach reject() without passing through bcancelar.
    connect(this, &QDialog::rejected, this, [this] { continua = 0; });
    // Enter moves on; from the third instruction line to "Gravar"
    for (QLineEdit* e : {painel->COMBOCEDENTE->lineEdit(), painel->einstrucao1, painel->einstrucao2})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(painel->einstrucao3, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
}

void Tfrmcontasreceber_cedente::gravar() {
    painel->sair();
    const QVariantMap* c = painel->escolhido();
    if (!c) {
        if (!painel->COMBOCEDENTE->currentText().trimmed().isEmpty())
            return;  // sair() has already told the user
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cedente/Conta não localizado!"));
        painel->COMBOCEDENTE->setFocus();
        return;
    }
    if (c->value(QStringLiteral("TIPO")).toString().trimmed().toInt() == 1) {
        try {
            boletosParcelas(core::frmmodulo().Conexao, c->value(QStringLiteral("CODIGO")).toString(), codcliente_,
                            marcadas_, painel->instrucoes(), opcoes);
        } catch (const std::exception& e) {
            // Failed printing leaves the dialog open, so the user can pick another issuer or try
            // again.
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
            return;
        }
    } else {
        continua = 1;
    }
    accept();
}

}  // namespace financeiro
