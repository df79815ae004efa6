/*
 * Carries the entry of one sale item: finding the product, choosing its grade or serial, and
 * working out quantity, price and discount. The montar methods build the screen and showEvent
 * empties it for an entry. From then on eventFilter drives the work: Enter on the product runs
 * localizarProduto, which hands what it finds to tomarProduto, and leaving a number field runs
 * sair, which recalculates. produto_, tipo_ and codigoEscolhido_ hold the choice, while the
 * amounts live in the fields and are read back from their text. conferirProduto, precoConferido
 * and gravar serve the confirmation.
 */
#include "vendas/ui/tela_item_venda.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "produtos/ui/xloc_produto.h"
#include "vendas/devolucao.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "produtos/ui/seletores_item.h"
#include "vendas/ui/venda.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

using apoio::liberar;
using apoio::numero;
using apoio::textoErro;
using apoio::textoQtde;
using apoio::textoValor;

namespace {

constexpr QRgb kCorFoco = 0xFFFFC0;  // the highlight 11075583 (BGR) of the focused field

}  // namespace

TelaItemVenda::TelaItemVenda(ContextoVenda& contexto, Tfrmvenda* venda, QWidget* pai)
    : QDialog(pai ? pai : venda), contexto_(contexto), venda_(venda) {}

double TelaItemVenda::estoqueDoProduto(const QString& codigo) {
    return produtos::estoqueDisponivel(core::frmmodulo().Conexao, contexto_.vterminal_venda, codigo);
}

// Creates corpo_, so it must run before montarGrade and montarBotoes, which add to that layout.
void TelaItemVenda::montarTopo() {
    corpo_ = new QVBoxLayout(this);
    auto* topo = new QFormLayout;
    eproduto = new QLineEdit;
    eproduto->setMinimumWidth(420);
    core::campoMaiusculas(eproduto);
    topo->addRow(QStringLiteral("Produto:"), eproduto);
    lfornecedor = new QLabel;
    topo->addRow(QStringLiteral("Fornecedor:"), lfornecedor);
    lserial = new QLabel(QStringLiteral("---"));
    topo->addRow(QStringLiteral("Serial / Grade:"), lserial);
    corpo_->addLayout(topo);
}

// rotulos must give nine labels in the order of campos, since they are paired by position. Three
// pairs fill a row: n = 4 (runitario) lands in row 1, its label in column 2 and its field in
// column 3.
void TelaItemVenda::montarGrade(const RotulosGrade& rotulos) {
    auto* g = new QGridLayout;
    restoque = numero(true);
    ecst = new QLineEdit;
    ecst->setFixedWidth(60);
    ealiquota = numero();
    rqtde = numero();
    runitario = numero();
    rsubtotal = numero(true);
    rdesconto1 = numero();
    rdesconto2 = numero();
    rtotal = numero(true);
    QWidget* const campos[] = {restoque, ecst, ealiquota, rqtde, runitario, rsubtotal, rdesconto1, rdesconto2, rtotal};
    for (int n = 0; n < 9; ++n) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulos[n])), n / 3, (n % 3) * 2);
        g->addWidget(campos[n], n / 3, (n % 3) * 2 + 1);
    }
    corpo_->addLayout(g);
}

void TelaItemVenda::montarBotoes() {
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = new QPushButton(QStringLiteral("Confirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    for (QPushButton* b : {bgravar, bcancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        botoes->addWidget(b);
    }
    // Enter on "Confirmar" (where Enter in the discount leads) confirms
    bgravar->setAutoDefault(true);
    corpo_->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &TelaItemVenda::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// A failed read is reported and leaves config_ with the values it had.
void TelaItemVenda::lerConfig() {
    try {
        config_ = produtos::lerConfigItem(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

void TelaItemVenda::showEvent(QShowEvent* e) {
    // the unit price is typed only where the sale allows it, on a return too
    runitario->setEnabled(contexto_.valtera_unitario == 1);
    // Emptied at each showing, so a dialog object used again does not start with the previous
    // item.
    limparCampos();
    eproduto->setFocus();
    QDialog::showEvent(e);
}

void TelaItemVenda::limparCampos() {
    for (QLineEdit* e : {eproduto, restoque, ecst, ealiquota})
        e->clear();
    lfornecedor->clear();
    lserial->setText(QStringLiteral("---"));
    rqtde->setText(textoQtde(0));
    for (QLineEdit* e : {runitario, rsubtotal, rdesconto2, rtotal})
        mostrarValor(e, {});
    rdesconto1->setText(QLocale().toString(0.0, 'f', 2));
    produto_.reset();
    tipo_ = NovoItem::Tipo::Simples;
    codigoEscolhido_.clear();
    // A serial item locks the quantity; the next entry needs it open again.
    rqtde->setEnabled(true);
}

void TelaItemVenda::mostrarValor(QLineEdit* campo, core::Moeda v) {
    campo->setText(textoValor(v));
}

// Text that is no number gives nullopt, apart from a typed zero. calcular counts both as 0, and
// Enter in eventFilter refuses both.
std::optional<double> TelaItemVenda::quantidade() const {
    return core::numeroDigitado(rqtde->text().trimmed());
}

std::optional<core::Moeda> TelaItemVenda::unitario() const {
    return core::Moeda::deDigitado(runitario->text().trimmed());
}

// A typed percent sign is dropped, so "10%" reads as 10. Text that is no number counts as 0.
double TelaItemVenda::percentual() const {
    return core::numeroDigitado(rdesconto1->text().trimmed().remove(QLatin1Char('%'))).value_or(0);
}

core::Moeda TelaItemVenda::desconto() const {
    return core::Moeda::deDigitado(rdesconto2->text().trimmed()).value_or(core::Moeda());
}

// The discount comes from the amount in rdesconto2, not from the percentage: 2 x 50,00 with 10,00
// off gives a subtotal of 100,00 and a total of 90,00.
void TelaItemVenda::calcular() {
    const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
    mostrarValor(rsubtotal, sub);
    mostrarValor(rtotal, sub - desconto());
}

void TelaItemVenda::esvaziarProduto() {
    eproduto->clear();
    // Goes together with the text, so that a refused product does not pass conferirProduto.
    produto_.reset();
    eproduto->setFocus();
}

void TelaItemVenda::localizarProduto() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString texto = eproduto->text().trimmed();
    if (texto.isEmpty()) {
        eproduto->setFocus();
        return;
    }
    produtos::BuscaProduto b = buscar(texto);
    // Branches that give up empty the product field and return. The others must reach tomarProduto
    // with b.produto filled: VariosNomes reads it here, while Produto and GradeSemEstoque rely on
    // buscar having set it.
    switch (b.resultado) {
    case produtos::BuscaProduto::Resultado::Nenhum:
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        esvaziarProduto();
        return;
    case produtos::BuscaProduto::Resultado::GradeSemEstoque:
        if (!aceitarGradeSemEstoque()) {
            esvaziarProduto();
            return;
        }
        break;
    case produtos::BuscaProduto::Resultado::VariosNomes: {
        contexto_.vproduto_localizado.clear();
        if (config_.cadastroProduto == QLatin1String("PECAS")) {
            produtos::Tfrmloc_venda_produto_auto l(m.Conexao, this);
            l.eproduto->setText(texto);
            l.exec();
            contexto_.vproduto_localizado = l.escolhido();
            contexto_.vretorno1 = l.escolhido();
        } else {
            // Tfrmxloc_produto hands its pick back in the module's vretorno1. It is cleared first,
            // or a code from an earlier search would look like a pick.
            m.vretorno1.clear();
            produtos::Tfrmxloc_produto l(this);
            l.loc->setText(texto);
            l.exec();
            contexto_.vproduto_localizado = m.vretorno1;
        }
        // When the list is closed without a pick, the search goes on with primeiroDoNome.
        b.produto = produtos::lerProdutoAtivo(m.Conexao, contexto_.vproduto_localizado.isEmpty() ? b.primeiroDoNome
                                                                                       : contexto_.vproduto_localizado);
        if (!b.produto) {
            core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
            esvaziarProduto();
            return;
        }
        break;
    }
    case produtos::BuscaProduto::Resultado::Produto:
        break;
    }
    tomarProduto(*b.produto, b.serialPreset, b.gradePreset);
}

void TelaItemVenda::tomarProduto(const produtos::ProdutoVenda& p, const QString& serialPreset,
                                 const QString& gradePreset) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The entry starts as one unit without discount, hence subtotal and total equal the unit
    // price.
    const core::Moeda preco = precoInicial(p);
    mostrarValor(runitario, preco);
    mostrarValor(rsubtotal, preco);
    mostrarValor(rtotal, preco);
    rqtde->setText(textoQtde(1));
    rdesconto1->setText(QLocale().toString(0.0, 'f', 2));
    mostrarValor(rdesconto2, {});
    eproduto->setText(p.produto);

    const double disponivel = estoqueDoProduto(p.codigo);
    restoque->setText(core::textoMascara(core::Moeda::deDouble(disponivel), QStringLiteral("###,###,##0.000")));
    // Stock is judged before produto_ is set, so a refusal leaves no accepted product behind.
    if (!aceitarEstoque(disponivel)) {
        esvaziarProduto();
        return;
    }
    produto_ = p;
    lfornecedor->setText(p.fornecedor);
    ecst->setText(p.cst);
    ealiquota->setText(QLocale().toString(p.aliquota, 'f', 2));
    lserial->setText(QStringLiteral("---"));
    // The previous product may have left its kind and code here; the grade and serial steps below
    // set them again once a row is chosen.
    tipo_ = NovoItem::Tipo::Simples;
    codigoEscolhido_.clear();
    produtoAceito(p);
    rqtde->setEnabled(true);

    // Grade is tested first and its branch returns, so a product marked for both is entered by
    // grade. A preset code from the search skips the list.
    if (p.usa_grade) {
        std::optional<produtos::LinhaGradeVenda> escolhida;
        if (gradePreset.isEmpty()) {
            const QList<produtos::LinhaGradeVenda> linhas =
                produtos::gradesDoProduto(m.Conexao, p.codigo, contexto_.vestoque_negativo);
            if (linhas.isEmpty()) {
                core::dialogos().erro(QStringLiteral("Erro"),
                                      QStringLiteral("Não foi encontrado nenhum registro de grade para este produto!"));
                limparCampos();
                eproduto->setFocus();
                return;
            }
            escolhida = escolherGrade(linhas);
            if (!escolhida) {
                eproduto->setFocus();
                return;
            }
        } else {
            escolhida = produtos::gradePorCodigo(m.Conexao, gradePreset);
            if (!escolhida) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Grade não encontrada!"));
                esvaziarProduto();
                return;
            }
        }
        tipo_ = NovoItem::Tipo::Grade;
        lserial->setText(escolhida->numeracao);
        codigoEscolhido_ = escolhida->codigo;
        rqtde->setFocus();
        rqtde->selectAll();
        return;
    }
    if (p.usa_serial) {
        std::optional<produtos::SerialVenda> escolhido;
        if (serialPreset.isEmpty()) {
            const QList<produtos::SerialVenda> linhas = seriaisParaEscolher(p.codigo);
            // An empty list stops the entry unless aceitarListaSemSeriais agrees; in that case
            // escolherSerial opens with no rows.
            if (linhas.isEmpty() && !aceitarListaSemSeriais()) {
                esvaziarProduto();
                return;
            }
            escolhido = escolherSerial(linhas);
            // Called before the choice is tested, so it runs after a cancelled list too.
            depoisDaListaDeSeriais();
            if (!escolhido) {
                eproduto->setFocus();
                return;
            }
        } else {
            escolhido = serialDoCodigo(serialPreset);
            if (!escolhido) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Serial não encontrado!"));
                esvaziarProduto();
                return;
            }
        }
        tipo_ = NovoItem::Tipo::Serial;
        lserial->setText(escolhido->serial);
        codigoEscolhido_ = escolhido->codigo;
        // The serial stands for a single unit, so the quantity is locked at the 1 set above and
        // the focus skips it.
        rqtde->setEnabled(false);
        campoDepoisDoSerial()->setFocus();
        return;
    }
    rqtde->setFocus();
    rqtde->selectAll();
}

// The picker's result code is not looked at: escolhido() alone tells whether a row was taken.
// escolherSerial works the same way.
std::optional<produtos::LinhaGradeVenda> TelaItemVenda::escolherGrade(const QList<produtos::LinhaGradeVenda>& linhas) {
    produtos::Tfrmvenda_grade seletor(linhas, this);
    seletor.exec();
    return seletor.escolhido();
}

std::optional<produtos::SerialVenda> TelaItemVenda::escolherSerial(const QList<produtos::SerialVenda>& linhas) {
    produtos::Tfrmvenda_serial seletor(linhas, this);
    seletor.exec();
    return seletor.escolhido();
}

// Percentage and amount are two forms of one discount, and leaving one rewrites the other. On a
// subtotal of 200,00, leaving 10 in rdesconto1 puts 20,00 in rdesconto2 and 180,00 in the total;
// leaving 15,00 in rdesconto2 puts 7,500 in rdesconto1.
void TelaItemVenda::sair(QObject* campo) {
    if (campo == rqtde || campo == runitario) {
        if (campo == rqtde && !aceitarQuantidadeAoSair())
            return;
        calcular();
    } else if (campo == rdesconto1) {
        const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
        // A zero percentage leaves the amount alone; otherwise passing through the field would
        // wipe a discount typed as an amount.
        if (const double pct = percentual(); pct != 0)
            mostrarValor(rdesconto2, sub * pct / 100.0);
        mostrarValor(rtotal, sub - desconto());
    } else if (campo == rdesconto2) {
        const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
        // A zero subtotal has no percentage, and dividing by it must be avoided.
        if (!sub.zero())
            rdesconto1->setText(QLocale().toString(desconto().toDouble() * 100 / sub.toDouble(), 'f', 3));
        mostrarValor(rtotal, sub - desconto());
    }
}

QColor TelaItemVenda::corDoFoco(QObject* alvo) const {
    (void)alvo;
    // QColor ignores the alpha byte of a QRgb, so the constant paints opaque although it carries
    // none.
    return QColor(kCorFoco);
}

// ocupado_ marks a check or search in progress, because the messages and pickers it opens move the
// focus and would start sair again. Where Enter should simply leave a field, the flag is cleared
// just before the focus moves, so that the resulting FocusOut does run sair.
bool TelaItemVenda::eventFilter(QObject* alvo, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    if (!campo)
        return QDialog::eventFilter(alvo, e);
    if (e->type() == QEvent::FocusIn) {
        QPalette p = campo->palette();
        p.setColor(QPalette::Base, corDoFoco(alvo));
        campo->setPalette(p);
    } else if (e->type() == QEvent::FocusOut) {
        // A default palette gives the field back its inherited colours.
        campo->setPalette(QPalette());
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        // Losing the focus to another window or to a popup menu is not leaving the field, so no
        // check runs.
        if (!ocupado_ && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            // a check on leaving may open a message, whose focus change must
            // not run the check again
            ocupado_ = true;
            try {
                sair(alvo);
            } catch (const std::exception& ex) {
                core::dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
            }
            ocupado_ = false;
        }
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return QDialog::eventFilter(alvo, e);
        if (ocupado_)
            return true;
        ocupado_ = true;
        try {
            if (alvo == eproduto) {
                localizarProduto();
            } else if (alvo == rqtde || alvo == runitario || alvo == rdesconto1) {
                const std::optional<double> q = quantidade();
                // Price and percentage insist on a quantity as well. ocupado_ is still set here,
                // so jumping back to rqtde does not run sair.
                if (!q || *q == 0) {
                    core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kQuantidadeInvalida));
                    rqtde->setFocus();
                } else {
                    ocupado_ = false;
                    focusNextChild();
                }
            } else if (alvo == rdesconto2) {
                ocupado_ = false;
                bgravar->setFocus();
            } else if (!enterProprio(alvo)) {
                ocupado_ = false;
                focusNextChild();
            }
        } catch (const std::exception& ex) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
        }
        // Reached after an exception too; a flag left set would make the filter drop later Enters
        // and checks.
        ocupado_ = false;
        // Consumed, since QDialog would otherwise press the auto-default "Confirmar" while the
        // item is still being typed.
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

bool TelaItemVenda::conferirProduto() {
    // Both tests are needed: a name can be typed without being looked up, and the text can be
    // erased while produto_ still holds the last product.
    if (eproduto->text().trimmed().isEmpty() || !produto_) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Favor informar o produto!"));
        eproduto->setFocus();
        return false;
    }
    return true;
}

// nullopt means the user has already been told why, so the caller just stops.
std::optional<core::Moeda> TelaItemVenda::precoConferido() {
    const std::optional<core::Moeda> preco = unitario();
    if (!preco) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar um valor válido!"));
        runitario->setFocus();
        return std::nullopt;
    }
    const double pct = percentual();
    // A limit of 0 means no limit. With a limit of 5, a discount of 5 passes and 5,5 needs the
    // release asked for by liberar.
    if (pct > 0 && config_.descontoProduto > 0 && pct > config_.descontoProduto &&
        !liberar(QStringLiteral("Desconto Item"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return std::nullopt;
    }
    return preco;
}

// A RecusaVenda shows its own title and text as a notice, other standard exceptions appear as
// errors, and either gives false. True means escrita ran to its end.
bool TelaItemVenda::gravar(const std::function<void()>& escrita) {
    try {
        escrita();
    } catch (const RecusaVenda& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        return false;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
    return true;
}

}  // namespace vendas
