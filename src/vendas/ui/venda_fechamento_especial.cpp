/*
 * Closes a sale by zeroing it, crediting the client's account or paying the value back, then
 * prints a voucher. The constructor totals the rows and proposes that total with its sign turned
 * as the credit; proporCredito can replace the proposal afterwards. bgravarClick works in a fixed
 * order: check the typed credit, post through postarFechamentoEspecial, mark the shared context as
 * finished, print, close. A failure up to the posting leaves the dialog open, while a printing
 * failure comes after the sale is stored and is just shown.
 */
#include "vendas/ui/venda_fechamento_especial.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/impressora_bruta.h"
#include "vendas/fechamento_especial.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vendas {

namespace {

using apoio::mascaraValor;

// a printer failure carries its own text for the user
QString textoErro(const std::exception& e) {
    // The pointer form of dynamic_cast gives null for another exception type instead of throwing,
    // so other errors fall through to the shared text helper.
    if (const auto* p = dynamic_cast<const platform::ErroImpressora*>(&e))
        return p->texto();
    return apoio::textoErro(e);
}

}  // namespace

// The total is computed once from the rows handed in, and itens_ keeps its own list. Later changes
// on the sale screen therefore reach neither the posting nor the voucher.
Tfrmvenda_fechamento_especial::Tfrmvenda_fechamento_especial(ContextoVenda& contexto, const QList<ItemVenda>& itens,
                                                             const QString& retirado, QWidget* pai)
    : QDialog(pai), contexto_(contexto), itens_(itens), retirado_(retirado), total_(totalizar(itens).rtotal) {
    setObjectName(QStringLiteral("frmvenda_fechamento_especial"));
    setWindowTitle(QStringLiteral("VENDA - Fechamento Especial"));
    auto* l = new QVBoxLayout(this);

    // Radio buttons exclude each other within one parent widget. The separate group boxes keep the
    // closing option and the paper choice independent, so picking Bobina does not uncheck Zerar
    // Venda.
    auto* opcoes = new QGroupBox(QStringLiteral("Opção de Fechamento"));
    auto* lo = new QVBoxLayout(opcoes);
    RadioButton1 = new QRadioButton(QStringLiteral("Zerar Venda"));
    RadioButton2 = new QRadioButton(QStringLiteral("Lançar Crédito na conta do cliente"));
    RadioButton3 = new QRadioButton(QStringLiteral("Devolução do Valor para o cliente"));
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        lo->addWidget(r);
    RadioButton1->setChecked(true);
    l->addWidget(opcoes);

    auto* valor = new QGroupBox(QStringLiteral("Valor do Crédito"));
    auto* lv = new QHBoxLayout(valor);
    rcredito = new QLineEdit;
    core::campoNumerico(rcredito);
    QFont f = rcredito->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    rcredito->setFont(f);
    lv->addWidget(rcredito);
    l->addWidget(valor);

    auto* impressao = new QGroupBox(QStringLiteral("Impressão"));
    auto* li = new QHBoxLayout(impressao);
    rrazao = new QRadioButton(QStringLiteral("Razão"));
    rbobina = new QRadioButton(QStringLiteral("Bobina"));
    rrazao->setChecked(true);
    evias = new QSpinBox;
    evias->setRange(0, 100);
    evias->setValue(0);
    li->addWidget(rrazao);
    li->addWidget(rbobina);
    li->addStretch();
    li->addWidget(new QLabel(QStringLiteral("Quantidade de Vias :")));
    li->addWidget(evias);
    l->addWidget(impressao);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = new QPushButton(QStringLiteral("Confirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    for (QPushButton* b : {bgravar, bcancelar}) {
        // QDialog would otherwise let Enter in another widget click one of these buttons. With
        // autoDefault off, Enter confirms through eventFilter, once bgravar has the focus.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        botoes->addWidget(b);
    }
    l->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmvenda_fechamento_especial::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : std::initializer_list<QWidget*>{rcredito, RadioButton1, RadioButton2, RadioButton3, bgravar})
        w->installEventFilter(this);
    // A total of -35,00 proposes a credit of 35,00, and a total of zero proposes zero. This call
    // also gives proposto_ its first value, which bgravarClick needs for its check.
    proporCredito(-total_);
    setMinimumWidth(420);
}

// Sets the limit and the shown text together. Writing to rcredito alone would leave bgravarClick
// comparing the typed credit with the old proposal.
void Tfrmvenda_fechamento_especial::proporCredito(core::Moeda credito) {
    proposto_ = credito;
    rcredito->setText(core::textoMascara(credito, mascaraValor()));
}

// Enter moves from the credit to the options, from any option to bgravar, and there clicks it. A
// handled Enter returns true so the key goes no further; focus events are just observed and still
// reach the field through the base call.
bool Tfrmvenda_fechamento_especial::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == rcredito && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        QPalette p = rcredito->palette();
        // The number is hexadecimal A0FAF8 with blue in the high byte, which gives red F8, green
        // FA and blue A0 here. On leaving, a default palette drops the override and the field
        // takes its inherited colours again.
        if (e->type() == QEvent::FocusIn)
            p.setColor(QPalette::Base, QColor(0xF8, 0xFA, 0xA0));  // 10550008 (BGR)
        else
            p = QPalette();
        rcredito->setPalette(p);
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == rcredito) {
                RadioButton1->setFocus();
                return true;
            }
            if (alvo == RadioButton1 || alvo == RadioButton2 || alvo == RadioButton3) {
                bgravar->setFocus();
                return true;
            }
            if (alvo == bgravar) {
                bgravar->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmvenda_fechamento_especial::bgravarClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The text is parsed again at confirmation, so a credit edited by the user is what gets
    // checked, posted and printed, not the proposal.
    const std::optional<core::Moeda> credito = core::Moeda::deDigitado(rcredito->text().trimmed());
    if (!credito) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar um valor válido!"));
        rcredito->setFocus();
        return;
    }
    // A credit outside the proposal needs an authorisation before it goes on. When no
    // authentication function is installed the answer counts as a refusal, so the null test must
    // stay ahead of the call.
    if (creditoForaDoProposto(*credito, proposto_)) {
        const core::FuncaoAutentica& liberar = core::autenticaInstalada();
        if (!liberar || !liberar(QStringLiteral("Liberar venda"), 4)) {
            core::dialogos().erro(QStringLiteral("Atenção"),
                                  QStringLiteral("O valor do crédito não pode ser maior que o proposto nem negativo!"));
            rcredito->setFocus();
            return;
        }
    }
    const CabecalhoVenda& c = contexto_.cabecalho;
    FechamentoEspecial f;
    f.codvenda = c.lvenda_codigo;
    // The header's real date wins; the displayed text, day first, is parsed just when that date is
    // not valid.
    f.data = c.data.isValid() ? c.data : QDate::fromString(c.lvenda_data, QStringLiteral("dd/MM/yyyy"));
    f.codcliente = c.lcliente_codigo;
    f.nomecliente = c.lcliente_nome;
    f.codvendedor = c.lvendedor_codigo;
    f.codcaixa = c.lcaixa_codigo;
    f.terminal = contexto_.vterminal_venda;
    // Zerar is the fallback: it applies whenever neither of the other two buttons is checked.
    f.opcao = RadioButton2->isChecked()   ? OpcaoFechamento::Credito
              : RadioButton3->isChecked() ? OpcaoFechamento::Devolucao
                                          : OpcaoFechamento::Zerar;
    f.credito = *credito;
    f.itens = itens_;
    DadosComprovanteTroca d;
    int subirPapel = 0;
    // Everything that can fail before the sale is stored sits in this block, with the posting
    // last. The paper setting is read here although just the voucher uses it, so a failed read
    // stops the closing instead of interrupting it after the posting.
    try {
        const ClienteFechamentoEspecial cliente = lerClienteFechamento(m.Conexao, c.lcliente_codigo);
        f.codregiao = cliente.codregiao;
        d.cliente = cliente.cliente;
        subirPapel = core::configInteiro(m.Conexao, QStringLiteral("BOBINA_SUBIRPAPEL"));
        postarFechamentoEspecial(m.Conexao, m.econexao2, f);
    } catch (const std::exception& e) {
        // nothing was kept: both screens stay as they were
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // Set straight after the posting and before the printing, so a printer error cannot leave the
    // caller with a stored sale that looks unfinished.
    contexto_.vvenda_finalizada = true;

    d.emitente.fantasia = m.vemp_fantasia;
    d.emitente.endereco = m.vemp_endereco;
    d.emitente.cidade = m.vemp_cidade;
    d.emitente.cep = m.vemp_cep;
    d.emitente.telefone = m.vemp_telefone;
    d.codigo = c.lvenda_codigo;
    d.data = c.lvenda_data;
    d.vendedor = c.lvendedor_nome;
    // d.cliente was filled from the client record above, so these lines must come after it. The
    // code is taken from the sale header, and so is the name unless it is empty there, in which
    // case the record's name stays.
    d.cliente.codigo = c.lcliente_codigo;
    if (!c.lcliente_nome.isEmpty())
        d.cliente.nome = c.lcliente_nome;
    d.retirado = retirado_;
    for (const ItemVenda& i : itens_)
        d.itens << ItemCupom{i.CODPRODUTO, i.PRODUTO, i.SERIAL, i.QTDE, i.NUMERACAO, i.UNITARIO, i.TOTAL};
    // The subtotal keeps its own sign while the credit is the confirmed value: rows adding up to
    // -35,00 give a subtotal of -35,00 beside a credit of 35,00.
    d.subtotal = total_;
    d.credito = *credito;
    try {
        imprimirComprovanteTroca(m.vporta_impressora, rbobina->isChecked(), evias->value(), d, subirPapel, relogio());
    } catch (const std::exception& e) {
        // the sale stays posted; only the voucher is missing
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    // Closes even when the voucher failed. Staying open would let a second Confirmar run the
    // posting again for the same sale.
    accept();
}

}  // namespace vendas
