/*
 * Builds the product's composition page and holds its edits in memory until the save. carregar
 * fills both tables from the database; each later edit first passes poeEmEdicao, then changes
 * codreceita_, receitaAlterada_, composicao_ or excluidos_ and redraws. At the save, lerColunas
 * hands over the recipe code and pendentes a closure that writes the rows. descartar empties the
 * held state; until it runs, carregar for the same product changes nothing. The slots use a table
 * row as the list index, so tables and lists must keep the same order.
 */
#include "produtos/ui/produto_composicao.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "produtos/ui/composicao.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

PaginaComposicao::PaginaComposicao(QWidget* pai) : PaginaProduto(pai) {
    setObjectName(QStringLiteral("pcomposicao"));
    auto* l = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("RECEITA:")));
    ecodreceita = new QLineEdit;
    ecodreceita->setObjectName(QStringLiteral("ecodreceita"));
    // The same width is passed to zerarcodigo in sairReceita, so the two sixes must change
    // together.
    ecodreceita->setMaxLength(6);
    ecodreceita->setMaximumWidth(80);
    ecodreceita->installEventFilter(this);
    linha->addWidget(ecodreceita);
    blocalizar_receita = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString());
    blocalizar_receita->setObjectName(QStringLiteral("blocalizar_receita"));
    linha->addWidget(blocalizar_receita);
    lreceita = new QLabel;
    lreceita->setObjectName(QStringLiteral("lreceita"));
    linha->addWidget(lreceita, 1);
    l->addLayout(linha);
    itens_receita = novaListaItens();
    itens_receita->setObjectName(QStringLiteral("itens_receita"));
    l->addWidget(itens_receita, 1);

    gcomposicao = new QGroupBox(QStringLiteral("Composição"));
    auto* gl = new QVBoxLayout(gcomposicao);
    itens_composicao = novaListaItens();
    itens_composicao->setObjectName(QStringLiteral("itens_composicao"));
    gl->addWidget(itens_composicao, 1);
    auto* bl = new QHBoxLayout;
    blocalizar_produto = new QPushButton(QStringLiteral("Localizar Produto..."));
    blimpar = new QPushButton(QStringLiteral("Limpar"));
    bexcluir = new QPushButton(QStringLiteral("Excluir"));
    bl->addWidget(blocalizar_produto);
    bl->addStretch();
    bl->addWidget(blimpar);
    bl->addWidget(bexcluir);
    gl->addLayout(bl);
    l->addWidget(gcomposicao, 1);

    connect(blocalizar_receita, &QPushButton::clicked, this, &PaginaComposicao::localizarReceita);
    connect(blocalizar_produto, &QPushButton::clicked, this, &PaginaComposicao::localizarProduto);
    connect(blimpar, &QPushButton::clicked, this, &PaginaComposicao::limpar);
    connect(bexcluir, &QPushButton::clicked, this, &PaginaComposicao::excluirLinha);
    connect(itens_receita, &QTableWidget::cellChanged, this, &PaginaComposicao::quantidadeReceita);
    connect(itens_composicao, &QTableWidget::cellChanged, this, &PaginaComposicao::quantidadeComposicao);
}

void PaginaComposicao::carregar(const Produto& p) {
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    // what is held for this product stays until the save or the cancel
    if (carregado_ && codigo == codproduto_)
        return;
    // This has to come before the two assignments below, because it clears codproduto_ and
    // carregado_ along with the previous product's edits.
    descartar();
    codproduto_ = codigo;
    carregado_ = true;
    db::Conexao& c = core::frmmodulo().Conexao;
    try {
        composicao_ = codigo.isEmpty() ? QList<ItemComposicao>{} : composicaoProduto(c, codigo);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    }
    // The field must be filled before recarregarItensReceita, which reads the recipe code from it.
    // setText also resets the modified flag, so passing through the field without typing does not
    // run sairReceita.
    ecodreceita->setText(p.value(QStringLiteral("CODRECEITA")).toString());
    recarregarItensReceita();
    mostrarComposicao();
}

void PaginaComposicao::editar(bool editando) { editando_ = editando; }

// Drops what is held but leaves the widgets as they are. With carregado_ false, the next carregar
// reads the database again even for the same code.
void PaginaComposicao::descartar() {
    carregado_ = false;
    codproduto_.clear();
    codreceita_.reset();
    itensReceita_.clear();
    composicao_.clear();
    excluidos_.clear();
    receitaAlterada_.clear();
}

// Reads the items and name of the code now in the field; an empty field leaves both blank.
// receitaAlterada_ is not cleared, so a quantity typed under one recipe stays held for the save
// after another recipe is shown. An item stored with 2 and typed as 3 shows 3 again whenever its
// recipe is reloaded.
void PaginaComposicao::recarregarItensReceita() {
    const QString cod = ecodreceita->text().trimmed();
    db::Conexao& c = core::frmmodulo().Conexao;
    itensReceita_.clear();
    lreceita->clear();
    if (!cod.isEmpty()) {
        try {
            itensReceita_ = itensReceita(c, cod);
            if (const auto r = receita(c, cod))
                lreceita->setText(r->receita);
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        }
    }
    // quantities typed here and not yet saved show as typed
    for (ItemComposicao& i : itensReceita_)
        if (const auto it = receitaAlterada_.constFind(i.codigo); it != receitaAlterada_.constEnd())
            i.qtde = it->qtde;
    mostrarReceita();
}

void PaginaComposicao::mostrarReceita() { mostrarItens(itens_receita, itensReceita_, true); }
void PaginaComposicao::mostrarComposicao() { mostrarItens(itens_composicao, composicao_, false); }

bool PaginaComposicao::eventFilter(QObject* o, QEvent* e) {
    if (o == ecodreceita && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        // the field holding the cursor is painted pale yellow, as on every screen
        QPalette p = ecodreceita->palette();
        p.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? QColor(248, 250, 160)
                                                                 : style()->standardPalette().color(QPalette::Base));
        ecodreceita->setPalette(p);
    }
    // Only focus events may be cast to QFocusEvent, so other events get a neutral reason.
    const auto razao = e->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(e)->reason() : Qt::OtherFocusReason;
    // A leave counts only if the user changed the text. Switching to another window or opening a
    // popup such as the context menu does not count, nor does the focus move that poeEmEdicao
    // causes.
    if (o == ecodreceita && e->type() == QEvent::FocusOut && !entrandoEmEdicao_ && ecodreceita->isModified() &&
        razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
        // Cleared first because sairReceita can open dialogs and move the focus, and a second
        // FocusOut would otherwise process the same text again.
        ecodreceita->setModified(false);
        sairReceita();
    } else if (o == ecodreceita && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter only moves the focus; the FocusOut this causes is what runs sairReceita.
            blocalizar_receita->setFocus();
            return true;
        }
    }
    return PaginaProduto::eventFilter(o, e);
}

// Takes over the code typed in the field: normalises it, looks it up, offers the search window
// when it does not exist, then reloads the items.
void PaginaComposicao::sairReceita() {
    if (!poeEmEdicao()) {
        // Editing was refused, so the field goes back to the code already held, or to the
        // product's stored one if none is held.
        ecodreceita->setText(codreceita_.value_or(produtoAtual().value(QStringLiteral("CODRECEITA")).toString()));
        return;
    }
    const QString texto = ecodreceita->text().trimmed();
    const QString cod = texto.isEmpty() ? QString() : core::zerarcodigo(texto, 6);
    ecodreceita->setText(cod);
    codreceita_ = cod;
    bool achou = true;
    // An empty or all-zero code is held without a lookup, so clearing the recipe raises no "not
    // found" message.
    if (!cod.isEmpty() && cod != QLatin1String("000000")) {
        try {
            achou = receita(core::frmmodulo().Conexao, cod).has_value();
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
            return;
        }
        if (!achou) {
            core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
            Tfrmloc_receita l(this);
            l.exec();
            if (const auto r = l.escolhido()) {
                codreceita_ = r->value(QStringLiteral("CODIGO")).toString();
                ecodreceita->setText(*codreceita_);
            }
        }
    }
    recarregarItensReceita();
    // achou keeps the result for the typed code, so after a miss the focus goes to the search
    // button even when a recipe was chosen in the window.
    if (achou)
        itens_receita->setFocus();
    else
        blocalizar_receita->setFocus();
}

void PaginaComposicao::localizarReceita() {
    Tfrmloc_receita l(this);
    l.exec();
    const auto r = l.escolhido();
    if (!r || !poeEmEdicao())
        return;
    codreceita_ = r->value(QStringLiteral("CODIGO")).toString();
    ecodreceita->setText(*codreceita_);
    recarregarItensReceita();
    itens_receita->setFocus();
}

// An unset codreceita_ means the recipe was not touched, and the column is left alone. A held
// empty string means it was cleared, and is stored as null.
void PaginaComposicao::lerColunas(Produto& p) const {
    if (codreceita_)
        p.insert(QStringLiteral("CODRECEITA"), codreceita_->isEmpty() ? QVariant() : QVariant(*codreceita_));
}

// Collects the deletions, the new or changed composition rows and the changed recipe items into
// one write, or adds nothing when there are none.
void PaginaComposicao::pendentes(QList<EscritaProduto>& escritas) const {
    AlteracoesComposicao a;
    a.excluir = excluidos_;
    for (const ItemComposicao& i : composicao_)
        if (i.codigo != i.codigoGravado)  // new or changed: each post drew a new code
            a.gravar << i;
    for (const ItemComposicao& i : receitaAlterada_)
        a.gravar << i;
    if (a.vazia())
        return;
    // The closure owns a copy of the changes, so it does not depend on the page's lists when it
    // runs.
    escritas << [a](db::Conexao& conexao, const QString& codigo) {
        AlteracoesComposicao k = a;
        // Rows without a recipe code belong to the product and take the code the save passes in;
        // recipe items keep their own owner.
        for (ItemComposicao& i : k.gravar)
            if (i.codreceita.isEmpty())
                i.produto = codigo;
        escreverComposicao(conexao, k);
    };
}

// Makes sure the product is being edited before a change is held. On false the callers must leave
// their lists untouched.
bool PaginaComposicao::poeEmEdicao() {
    if (editando_)
        return true;
    // Starting the product's edit moves the cursor to its first field; it
    // comes back to where the user works, and that move is no leave.
    QPointer<QWidget> foco = QApplication::focusWidget();
    bool ok;
    {
        // While this is set, eventFilter ignores the recipe field losing focus; without it
        // sairReceita would run again from inside itself. The rollback resets the flag on every
        // way out.
        const QScopedValueRollback<bool> guarda(entrandoEmEdicao_, true);
        ok = garantirEdicao();
    }
    // The QPointer is null if the widget was destroyed in the meantime.
    if (foco && foco != QApplication::focusWidget())
        foco->setFocus(Qt::OtherFocusReason);
    return ok;
}

QString PaginaComposicao::novoCodigo() {
    return core::codifica(core::frmmodulo().econexao2, QStringLiteral("000027"));
}

// Only the quantity column is editable data here. The changed item is keyed by its code, so typing
// 3 and then 5 leaves one entry with 5.
void PaginaComposicao::quantidadeReceita(int linha, int coluna) {
    if (coluna != 2 || linha < 0 || linha >= itensReceita_.size())
        return;
    const auto q = quantidadeDigitada(itens_receita->item(linha, 2)->text());
    if (q && poeEmEdicao()) {
        itensReceita_[linha].qtde = *q;
        receitaAlterada_.insert(itensReceita_.at(linha).codigo, itensReceita_.at(linha));
    }
    // Redrawn in every case, so text that is no quantity, or a refused edit, gives way to the held
    // value.
    mostrarReceita();
}

void PaginaComposicao::quantidadeComposicao(int linha, int coluna) {
    if (coluna != 2 || linha < 0 || linha >= composicao_.size())
        return;
    const auto q = quantidadeDigitada(itens_composicao->item(linha, 2)->text());
    if (q && *q != composicao_.at(linha).qtde && poeEmEdicao()) {
        try {
            // every post of a composition row gives it a newly drawn code
            composicao_[linha].codigo = novoCodigo();
            composicao_[linha].qtde = *q;
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        }
    }
    mostrarComposicao();
}

// Builds the whole row before appending it, so a database error adds nothing. It needs a loaded
// product with a code.
void PaginaComposicao::incluirComponente(const QString& codproduto) {
    if (codproduto_.isEmpty() || codproduto.isEmpty() || !poeEmEdicao())
        return;
    ItemComposicao i;
    try {
        i.codigo = novoCodigo();
        i.codproduto = codproduto;
        i.produto = codproduto_;
        i.nome = nomeProduto(core::frmmodulo().Conexao, codproduto).value_or(QString());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    composicao_.append(i);
    mostrarComposicao();
    // Puts the cursor on the new row's quantity, ready for typing.
    itens_composicao->setCurrentCell(static_cast<int>(composicao_.size()) - 1, 2);
}

void PaginaComposicao::localizarProduto() {
    if (codproduto_.isEmpty())
        return;
    Tfrmloc_produto_composicao l(this);
    l.exec();
    if (const auto r = l.escolhido())
        incluirComponente(r->value(QStringLiteral("CODIGO")).toString());
}

// Asks for permission to delete. With no authentication function installed the answer is no.
bool PaginaComposicao::liberar() {
    if (const core::FuncaoAutentica& autentica = core::autenticaInstalada();
        autentica && autentica(QStringLiteral("Excluir COMPOSIÇÃO"), 4))
        return true;
    core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

void PaginaComposicao::limpar() {
    if (codproduto_.isEmpty() || !liberar() || !poeEmEdicao())
        return;
    // Only rows already stored need a deletion at the save, and they are found by codigoGravado,
    // since codigo changes with each new quantity.
    for (const ItemComposicao& i : std::as_const(composicao_))
        if (!i.codigoGravado.isEmpty())
            excluidos_ << i.codigoGravado;
    composicao_.clear();
    mostrarComposicao();
}

// Permission is asked before editing starts, so a refusal does not put the product into edit.
void PaginaComposicao::excluirLinha() {
    const int linha = itens_composicao->currentRow();
    if (linha < 0 || linha >= composicao_.size() || !liberar() || !poeEmEdicao())
        return;
    const ItemComposicao i = composicao_.takeAt(linha);
    if (!i.codigoGravado.isEmpty())
        excluidos_ << i.codigoGravado;
    mostrarComposicao();
}

}  // namespace produtos
