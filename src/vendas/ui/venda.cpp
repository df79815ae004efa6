/*
 * Runs the sale window: it lists the items held for one terminal, shows their totals, and leads to
 * the dialogs that add, return, conclude or import. The first show resets the shared ContextoVenda
 * and calls limparTerminal for the terminal; after that the commands work through the database,
 * and recarregar() rebuilds itens_, the grid and the totals from what was stored. Row numbers in
 * the grid are therefore indexes into itens_, which the delete and price commands rely on. Closing
 * passes through reject(), which turns into a cancellation while items remain, unless fechar_ says
 * the sale has already been settled.
 */
#include "vendas/ui/venda.h"
#include "vendas/ui/venda_fechamento.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "db/erro.h"
#include "vendas/orcamento_importacao.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/orcamento_localizar.h"
#include "vendas/ui/venda_devolucao.h"
#include "vendas/ui/venda_fechamento_especial.h"
#include "vendas/ui/venda_item.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

using apoio::mascaraValor;
using apoio::mostrarErro;
using apoio::textoQtde;

// The order is shared by the header labels and by the textos array in recarregar(), so a new
// column has to go into all three at the same position. Columns from cQtde onwards are
// right-aligned there, so a text column belongs before it.
enum Coluna { cItem, cCodigo, cProduto, cCst, cUn, cSerial, cQtde, cUnitario, cTotal, cIcms, cMix, kColunas };

}  // namespace

// Builds the widgets and copies the header, but reads no items: that waits for the first show. The
// context is kept by reference, so it must outlive the dialog and is the same object the child
// dialogs change.
Tfrmvenda::Tfrmvenda(ContextoVenda& contexto, QWidget* pai) : QDialog(pai), contexto_(contexto) {
    setObjectName(QStringLiteral("frmvenda"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));
    auto* l = new QVBoxLayout(this);

    auto* cab = new QGroupBox;
    auto* g = new QGridLayout(cab);
    // Places the caption in `coluna` and the value in the next one, spanning `largura` columns.
    // For the seller's name, column 2 with width 5 puts the value in columns 3 to 7. The pointer
    // is taken by reference because the field has no value until this assigns it.
    auto rotulo = [&](QLabel*& campo, const QString& titulo, int linha, int coluna, int largura = 1) {
        g->addWidget(new QLabel(titulo), linha, coluna);
        campo = new QLabel;
        campo->setFrameShape(QFrame::StyledPanel);
        campo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        campo->setMinimumWidth(80);
        g->addWidget(campo, linha, coluna + 1, 1, largura);
    };
    rotulo(lvenda_codigo, QStringLiteral("Venda:"), 0, 0);
    rotulo(lvenda_data, QStringLiteral("Data:"), 0, 2);
    rotulo(lcaixa_codigo, QStringLiteral("Caixa:"), 0, 4);
    rotulo(lvenda_cupom, QStringLiteral("Cupom:"), 0, 6);
    rotulo(lvendedor_codigo, QStringLiteral("Vendedor:"), 1, 0);
    rotulo(lvendedor_nome, QString(), 1, 2, 5);
    rotulo(lcliente_codigo, QStringLiteral("Cliente:"), 2, 0);
    rotulo(lcliente_nome, QString(), 2, 2, 3);
    rotulo(lcliente_cpf, QStringLiteral("CPF/CNPJ:"), 2, 6);
    rotulo(LRETIRADO, QStringLiteral("Retirado por:"), 3, 0, 3);
    rotulo(lcliente_limite, QStringLiteral("Limite Disponível:"), 3, 4, 3);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(7, 1);
    l->addWidget(cab);

    wwDBGrid1 = new QTableWidget(0, kColunas, this);
    wwDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                          QStringLiteral("CST"), QStringLiteral("Un."), QStringLiteral("Número de Série"),
                                          QStringLiteral("Quantidade"), QStringLiteral("Unitário"), QStringLiteral("Total"),
                                          QStringLiteral("ICMS"), QStringLiteral("MIX")});
    // Selecting a single whole row gives the delete command one current row to act on, whichever
    // cell was clicked.
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setAlternatingRowColors(true);
    QPalette pal = wwDBGrid1->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xF8, 0xF8, 0xF8));  // the list's alternate colour 16316664
    wwDBGrid1->setPalette(pal);
    wwDBGrid1->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    for (int c : {cItem, cCst, cUn, cIcms, cMix})
        wwDBGrid1->setColumnWidth(c, 50);
    wwDBGrid1->setColumnWidth(cCodigo, 65);
    wwDBGrid1->setColumnWidth(cSerial, 130);
    for (int c : {cQtde, cUnitario, cTotal})
        wwDBGrid1->setColumnWidth(c, 90);
    // With edit triggers off, a double click on a cell opens no editor, so it is free to start the
    // price change for that row in whichever column it lands.
    connect(wwDBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int linha) { alterarPreco(linha); });

    auto* meio = new QHBoxLayout;
    meio->addWidget(wwDBGrid1, 1);
    auto* comandos = new QVBoxLayout;
    // Creates the button together with a dialog-wide action for its key. The action calls click(),
    // so key and mouse reach the same slot through clicked. Hiding the button does not turn the
    // key off, which is why slots that depend on the mode test it themselves.
    auto botao = [&](QPushButton*& b, const QString& texto, Qt::Key tecla, const QString& menu) {
        b = new QPushButton(texto);
        // Without this, Enter in the dialog could press one of the command buttons.
        b->setAutoDefault(false);
        b->setMinimumSize(150, 34);
        comandos->addWidget(b);
        auto* a = new QAction(menu, this);
        a->setShortcut(tecla);
        addAction(a);
        connect(a, &QAction::triggered, b, &QPushButton::click);
    };
    botao(bincluir, QStringLiteral("F2 | Incluir Item"), Qt::Key_F2, QStringLiteral("Incluir Item"));
    botao(bitbtn1, QStringLiteral("F3 | Devolução"), Qt::Key_F3, QStringLiteral("Efetuar Troca"));
    botao(bexcluir, QStringLiteral("F4 | Excluir Item"), Qt::Key_F4, QStringLiteral("Excluir Item"));
    botao(bfinalizar, QStringLiteral("F5 | Concluir"), Qt::Key_F5, QStringLiteral("Finalizar Venda"));
    botao(AdvGlowButton1, QStringLiteral("F6 | Orçamentos"), Qt::Key_F6, QStringLiteral("Orçamentos"));
    botao(bcancelar, QStringLiteral("F9 | Cancelar"), Qt::Key_F9, QStringLiteral("Cancelar Venda"));
    comandos->addStretch();
    pveiculo = new QGroupBox(QStringLiteral("Venda de Veículo"));
    auto* v = new QVBoxLayout(pveiculo);
    Memo1 = new QPlainTextEdit;
    Edit1 = new QLineEdit(QStringLiteral("COM ALIENAÇÃO FIDUCIÁRIA PARA "));
    v->addWidget(Memo1);
    v->addWidget(Edit1);
    pveiculo->hide();
    comandos->addWidget(pveiculo);
    meio->addLayout(comandos);
    l->addLayout(meio, 1);

    auto* totais = new QHBoxLayout;
    auto total = [&](QLabel*& campo, const QString& titulo) {
        totais->addWidget(new QLabel(titulo));
        campo = new QLabel(QStringLiteral("0"));
        campo->setFrameShape(QFrame::StyledPanel);
        campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        campo->setMinimumWidth(110);
        QFont f = campo->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        campo->setFont(f);
        totais->addWidget(campo);
    };
    totais->addStretch();
    total(ritem, QStringLiteral("Itens:"));
    total(rqtde, QStringLiteral("Quantidade:"));
    total(rtotal, QStringLiteral("Total:"));
    l->addLayout(totais);

    connect(bincluir, &QPushButton::clicked, this, &Tfrmvenda::bincluirClick);
    connect(bitbtn1, &QPushButton::clicked, this, &Tfrmvenda::bitbtn1Click);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmvenda::bexcluirClick);
    connect(bfinalizar, &QPushButton::clicked, this, &Tfrmvenda::bfinalizarClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &Tfrmvenda::AdvGlowButton1Click);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmvenda::bcancelarClick);

    // Copied once, so the header has to be filled in before the dialog is constructed; a later
    // change to contexto.cabecalho does not reach these labels by itself.
    const CabecalhoVenda& c = contexto.cabecalho;
    lvenda_codigo->setText(c.lvenda_codigo);
    lvenda_data->setText(c.lvenda_data);
    lcaixa_codigo->setText(c.lcaixa_codigo);
    lvendedor_codigo->setText(c.lvendedor_codigo);
    lvendedor_nome->setText(c.lvendedor_nome);
    lcliente_codigo->setText(c.lcliente_codigo);
    lcliente_nome->setText(c.lcliente_nome);
    lcliente_cpf->setText(c.lcliente_cpf);
    LRETIRADO->setText(c.LRETIRADO);
    lcliente_limite->setText(c.lcliente_limite);
    lvenda_cupom->setText(c.lvenda_cupom);
    resize(1200, 640);
}

void Tfrmvenda::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can receive more than one show event. Running FormShow() again would call
    // limparTerminal and restart the item numbering in the middle of a sale.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void Tfrmvenda::FormShow() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The flag is the inverse of the setting: 1 is stored as 0, and another value as 1. If the
        // read fails, the error is shown and the flag keeps the value it had.
        contexto_.valtera_unitario = core::configInteiro(m.Conexao, QStringLiteral("ALTERAR_UNITARIO")) == 1 ? 0 : 1;
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    contexto_.vestoque_negativo = m.vestoque_negativo;
    contexto_.vvenda_veiculo = 0;
    contexto_.vproximo_item = 1;
    contexto_.vvenda_finalizada = false;
    contexto_.vobs_venda.clear();
    contexto_.vterminal_venda = m.vterminal;
    // Rows are read and changed by terminal, so without one the sale cannot start.
    if (contexto_.vterminal_venda.trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(kSemTerminal));
        fechar_ = true;
        // This still runs inside the show event, before exec() has entered its event loop, so the
        // close is queued until that loop is running.
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    try {
        limparTerminal(m.Conexao, m.econexao2, contexto_.vterminal_venda);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    bitbtn1->setVisible(contexto_.modoVenda());
    recarregar();
    bincluir->setFocus();
}

// Safe to call after a failed write as well: the grid then shows what the table really holds. If
// the read itself throws, itens_ keeps its previous rows and the screen is drawn from them.
void Tfrmvenda::recarregar() {
    try {
        itens_ = lerItens(core::frmmodulo().Conexao, contexto_.vterminal_venda);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    // Totals come before the rows because the MIX cell of each row needs the quantity of the whole
    // sale.
    const TotaisVenda t = totalizar(itens_);
    // Taken before the row count changes, since shrinking the table can move the current row.
    const int atual = wwDBGrid1->currentRow();
    wwDBGrid1->setRowCount(static_cast<int>(itens_.size()));
    const QString mv = mascaraValor();
    for (int r = 0; r < itens_.size(); ++r) {
        const ItemVenda& i = itens_[r];
        const std::optional<double> x = mix(i.QTDE, t.rqtde);
        const QString textos[kColunas] = {
            i.ITEM, i.CODPRODUTO, i.PRODUTO, i.CST, i.NUMERACAO, i.SERIAL, textoQtde(i.QTDE),
            core::textoMascara(i.UNITARIO, mv), core::textoMascara(i.TOTAL, mv),
            core::textoMascara(core::Moeda::deDouble(i.ALIQUOTA), QStringLiteral("##0.00")),
            x ? core::textoMascara(core::Moeda::deDouble(*x), QStringLiteral("##0.00")) : QString()};
        for (int c = 0; c < kColunas; ++c) {
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // reloads do not pile up.
            auto* it = new QTableWidgetItem(textos[c]);
            if (c >= cQtde)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            wwDBGrid1->setItem(r, c, it);
        }
    }
    // Keeps the cursor near where it was. With row 4 current and four items left, it goes to row
    // 3; with no current row, -1 becomes 0. An empty list is skipped because the upper bound would
    // be -1, below the lower one.
    if (!itens_.isEmpty())
        wwDBGrid1->setCurrentCell(std::clamp(atual, 0, static_cast<int>(itens_.size()) - 1), cProduto);
    ritem->setText(QString::number(t.ritem));
    rqtde->setText(textoQtde(t.rqtde));
    rtotal->setText(core::textoMascara(t.rtotal, QStringLiteral("###,###,##0.00")));
}

void Tfrmvenda::bincluirClick() {
    try {
        // The setting is read only when the sale holds a vehicle. If that read fails, the item
        // dialog is not opened, so the rule is not bypassed by an error.
        if (contexto_.vvenda_veiculo == 1 &&
            core::configTexto(core::frmmodulo().Conexao, QStringLiteral("CADASTRO_PRODUTO")) == QLatin1String("PECAS")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Venda de veículo não pode conter outros produtos!"));
            return;
        }
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    {
        Tfrmvenda_item_2 item(contexto_, this);
        item.exec();
    }
    recarregar();
    bincluir->setFocus();
}

// Fills and shows the panel only; vvenda_veiculo is not touched here, although bexcluirClick()
// resets it when it hides the panel.
void Tfrmvenda::mostrarVeiculo(const QString& aplicacao) {
    Memo1->setPlainText(aplicacao);
    pveiculo->show();
}

void Tfrmvenda::bexcluirClick() {
    const int linha = wwDBGrid1->currentRow();
    // currentRow() is -1 when no row is current.
    if (linha < 0 || linha >= itens_.size())
        return;
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão do registro?"))) {
        try {
            removerItem(core::frmmodulo().Conexao, contexto_.vterminal_venda, itens_[linha].ITEM, &contexto_.cabecalho);
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
        recarregar();
    }
    try {
        // itens_ is fresh from recarregar() here. When the last item has gone, clearing the flag
        // lets bincluirClick() accept other products again; after a "no" the list still has the
        // row, and nothing changes.
        if (itens_.isEmpty() &&
            core::configTexto(core::frmmodulo().Conexao, QStringLiteral("CADASTRO_PRODUTO")) == QLatin1String("PECAS")) {
            contexto_.vvenda_veiculo = 0;
            pveiculo->hide();
        }
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

void Tfrmvenda::bcancelarClick() {
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma a cancelamento desta venda?")))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // If either step throws, the dialog stays open with the list read again, so the user can see
    // what remains and retry.
    try {
        cancelarItens(m.Conexao, contexto_.vterminal_venda, &contexto_.cabecalho);
        if (m.ConexaoLocal.aberta())
            m.ConexaoLocal.desfazer();
    } catch (const std::exception& e) {
        mostrarErro(e);
        recarregar();
        return;
    }
    fechar_ = true;
    // The base version is called directly because the override is what sends a close to this
    // method.
    QDialog::reject();
}

void Tfrmvenda::bfinalizarClick() {
    // Cleared before each attempt, so a true value afterwards comes from the closing dialog just
    // run, not from an earlier one.
    contexto_.vvenda_finalizada = false;
    const TotaisVenda t = totalizar(itens_);
    // A total above zero goes to the normal closing. Zero or less, as when returns equal or exceed
    // the purchases, goes to the special one, and only in sale mode; otherwise nothing opens and
    // the sale stays as it is.
    if (t.rtotal > core::Moeda()) {
        Tfrmvenda_fechamento(contexto_, itens_, t.rtotal, this).exec();
    } else if (contexto_.modoVenda()) {
        Tfrmvenda_fechamento_especial especial(contexto_, itens_, LRETIRADO->text(), this);
        especial.exec();
        if (!contexto_.vvenda_finalizada)
            recarregar();
    }
    if (contexto_.vvenda_finalizada) {
        // Set before accept() so that a close from here on cannot reach reject()'s cancellation
        // and undo the items of a concluded sale.
        fechar_ = true;
        accept();
    }
}

void Tfrmvenda::bitbtn1Click() {
    // F3 still arrives here when FormShow() has hidden the button.
    if (!contexto_.modoVenda())
        return;
    {
        Tfrmvenda_devolucao devolucao(contexto_, this);
        devolucao.exec();
    }
    recarregar();
    bincluir->setFocus();
}

void Tfrmvenda::AdvGlowButton1Click() {
    if (!contexto_.modoVenda())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // The chosen quote comes back through this shared field. Clearing it first keeps a code left
    // from an earlier search from being imported when the user picks nothing.
    m.cod_orcamento.clear();
    try {
        if (orcamentosDoCliente(m.Conexao, contexto_.cabecalho.lcliente_codigo).isEmpty()) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não foi encontrado nenhum registro!"));
            return;
        }
        {
            TfrmOrcamento_localizar localizar(this);
            localizar.tag = TfrmOrcamento_localizar::kModoImportacao;
            localizar.codcliente = contexto_.cabecalho.lcliente_codigo;
            localizar.exec();
        }
        if (m.cod_orcamento.isEmpty())
            return;
        importarOrcamento(m.Conexao, m.cod_orcamento, contexto_);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    recarregar();
}

void Tfrmvenda::alterarPreco(int linha) {
    if (linha < 0 || linha >= itens_.size())
        return;
    // A copy, because a reference into itens_ would not survive a recarregar() replacing the list.
    const ItemVenda i = itens_[linha];
    const std::optional<QString> novo =
        core::dialogos().pedirTexto(QStringLiteral("Alterar Valor"), QStringLiteral("Digite o novo valor: "),
                                    core::textoMascara(i.UNITARIO, mascaraValor()));
    // No value means the box was dismissed; an empty text is still a value and goes on to
    // alterarUnitario, which receives the text as typed.
    if (!novo)
        return;
    try {
        alterarUnitario(core::frmmodulo().Conexao, contexto_.vterminal_venda, i.ITEM, *novo,
                        contexto_.valtera_unitario == 1);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    recarregar();
}

void Tfrmvenda::reject() {
    // leaving by the window's close or Esc is a cancellation: the items must
    // not keep their stock taken
    if (!fechar_ && !itens_.isEmpty()) {
        // bcancelarClick() asks first and closes the dialog itself on success. On a "no" or a
        // failure nothing closes, so the sale stays open with its items.
        bcancelarClick();
        return;
    }
    QDialog::reject();
}

}  // namespace vendas
