/*
 * Shows and edits the nutrition facts of one product on a page that switches between a cover with
 * a create button and a grid of nutrients. carregar reads the row into linha_, mostrar copies it
 * to the widgets, and typed text stays in the widgets until pendentes converts it into a write for
 * the save. The flags novo_ and alterada_ decide whether there is anything to write, and
 * preenchendo_ keeps the page's own filling from counting as an edit. descartar forgets the loaded
 * state, so the next carregar reads afresh.
 */
#include "produtos/ui/produto_nutricional.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/ui/cadastro.h"
#include "db/erro.h"
#include "produtos/ui/pagina_dados.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace produtos {

namespace {

// Null gives an empty text and strings pass unchanged. A whole number is shown as the list entry
// that begins with it, if there is one, and other numbers get a decimal comma: 2.5 becomes "2,5".
QString textoValor(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    const double d = v.toDouble();
    // The space in the prefix keeps 1 from matching an entry that begins with "10 ", and the floor
    // test keeps 2.5, cut to 2 by the cast, from matching the entry for 2.
    for (const QString& c : codigosQuantidadeNutricional())
        if (c.startsWith(QString::number(static_cast<long long>(d)) + QLatin1Char(' ')) && d == std::floor(d))
            return c;
    return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

PaginaNutricional::PaginaNutricional(QWidget* pai) : PaginaProduto(pai) {
    setObjectName(QStringLiteral("pnutricional"));
    auto* l = new QVBoxLayout(this);
    capa = new QFrame;
    capa->setObjectName(QStringLiteral("pcapa_nutricional"));
    capa->setFrameShape(QFrame::StyledPanel);
    auto* lc = new QVBoxLayout(capa);
    lc->addStretch(1);
    for (const QString& t : {QStringLiteral("Produto sem tabela de"), QStringLiteral("informações nutricionais.")}) {
        auto* r = new QLabel(t);
        r->setAlignment(Qt::AlignCenter);
        r->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        lc->addWidget(r);
    }
    bcriar = paginas::botao(QStringLiteral("Criar..."));
    bcriar->setObjectName(QStringLiteral("bcriar_nutricional"));
    lc->addWidget(bcriar, 0, Qt::AlignCenter);
    lc->addStretch(1);
    l->addWidget(capa, 1);

    tabela = new QWidget;
    auto* g = new QGridLayout(tabela);
    g->addWidget(new QLabel(QStringLiteral("Porção:")), 0, 0);
    eporcao = new QLineEdit;
    eporcao->setObjectName(QStringLiteral("eporcao"));
    eporcao->setMaxLength(50);
    g->addWidget(eporcao, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Quantidade")), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("% VD")), 1, 2);
    int linha = 2;
    QLineEdit* ultimo = nullptr;
    for (const Nutriente& n : nutrientes()) {
        const QString coluna = QString::fromLatin1(n.coluna);
        g->addWidget(new QLabel(QString::fromUtf8(n.rotulo)), linha, 0);
        auto* q = new QComboBox;
        q->setObjectName(QStringLiteral("e") + coluna.toLower());
        q->setEditable(true);
        // The blank first entry lets the user take a quantity back to empty from the list.
        q->addItem(QString());
        q->addItems(codigosQuantidadeNutricional());
        q->setMinimumWidth(260);
        auto* v = new QLineEdit;
        v->setObjectName(QStringLiteral("e") + coluna.toLower() + QStringLiteral("_vd"));
        v->setMaxLength(6);
        g->addWidget(q, linha, 1);
        g->addWidget(v, linha, 2);
        // Both hashes use the quantity column as key, so the "% VD" field is also looked up by
        // coluna and not by colunaVD.
        quantidades_.insert(coluna, q);
        vds_.insert(coluna, v);
        // The flag latches: once set it stays set until carregar or descartar resets it. Changes
        // count only while a row exists and mostrar is not filling the widgets.
        connect(q, &QComboBox::editTextChanged, this, [this] { alterada_ = alterada_ || (!preenchendo_ && linha_); });
        connect(v, &QLineEdit::textChanged, this, [this] { alterada_ = alterada_ || (!preenchendo_ && linha_); });
        ultimo = v;
        ++linha;
    }
    connect(eporcao, &QLineEdit::textChanged, this, [this] { alterada_ = alterada_ || (!preenchendo_ && linha_); });
    g->setColumnStretch(3, 1);
    g->setRowStretch(linha, 1);
    l->addWidget(tabela, 1);
    // the last "% VD" hands over to the save
    new paginas::AoEnter(ultimo, [this] {
        if (!garantirEdicao())
            return;
        if (auto* tela = qobject_cast<core::TelaCadastro*>(window()))
            tela->bgravar->setFocus();
    });
    connect(bcriar, &QPushButton::clicked, this, [this] { criar(); });
    // Both calls touch the widgets built above, so they come last. With linha_ still empty the
    // page starts on its cover.
    editar(false);
    mostrar();
}

void PaginaNutricional::carregar(const Produto& p) {
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    if (pendente() && codigo == codigo_) {
        mostrar();
        return;
    }
    // Reached for another product or when nothing is pending. An empty code leaves linha_ empty
    // without a query.
    codigo_ = codigo;
    novo_ = alterada_ = false;
    linha_ = codigo.isEmpty() ? std::nullopt : lerInfNutricional(core::frmmodulo().Conexao, codigo);
    mostrar();
}

void PaginaNutricional::editar(bool editando) {
    // Catches up when the screen's product is no longer the loaded one, so that editing does not
    // begin on the row of the previous product.
    if (editando && produtoAtual().value(QStringLiteral("CODIGO")).toString() != codigo_)
        carregar(produtoAtual());
    tabela->setEnabled(editando);
}

void PaginaNutricional::mostrar() {
    // setText and setEditText emit the signals connected in the constructor; without this flag,
    // merely displaying a row would mark it as changed.
    preenchendo_ = true;
    capa->setVisible(!linha_);
    tabela->setVisible(linha_.has_value());
    const InfNutricional l = linha_.value_or(InfNutricional());
    eporcao->setText(l.value(QStringLiteral("PORCAO")).toString());
    for (const Nutriente& n : nutrientes()) {
        const QString coluna = QString::fromLatin1(n.coluna), colunaVD = QString::fromLatin1(n.colunaVD);
        quantidades_.value(coluna)->setEditText(textoValor(l.value(coluna)));
        vds_.value(coluna)->setText(textoValor(l.value(colunaVD)));
    }
    preenchendo_ = false;
}

// Creates the row in memory only, with its own code and the product's; the write is left to
// pendentes. If drawing the code fails, linha_ stays empty and the cover remains.
void PaginaNutricional::criar() {
    if (codigo_.isEmpty() || linha_ || !garantirEdicao())
        return;
    try {
        linha_ = InfNutricional{{QStringLiteral("CODIGO"), core::codifica(core::frmmodulo().econexao2, QStringLiteral("000028"))},
                                {QStringLiteral("CODPRODUTO"), codigo_}};
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // Makes pendente() true at once, so a new table is written even if no field is filled in.
    novo_ = true;
    mostrar();
    eporcao->setFocus();
}

void PaginaNutricional::pendentes(QList<EscritaProduto>& escritas) const {
    if (!linha_ || !pendente())
        return;
    // Works on a copy because the method is const; columns that have no widget here, such as
    // CODIGO, keep their loaded values.
    InfNutricional l = *linha_;
    l.insert(QStringLiteral("PORCAO"), eporcao->text().trimmed().isEmpty() ? QVariant() : QVariant(eporcao->text().trimmed()));
    for (const Nutriente& n : nutrientes()) {
        const QString coluna = QString::fromLatin1(n.coluna), colunaVD = QString::fromLatin1(n.colunaVD);
        const std::optional<QVariant> q = valorNutricional(coluna, quantidades_.value(coluna)->currentText());
        const std::optional<QVariant> v = valorNutricional(colunaVD, vds_.value(coluna)->text());
        // An empty optional means the text could not be converted. The throw comes before the
        // append below, so escritas gets nothing from this page.
        if (!q || !v)
            throw core::Erro(QStringLiteral("Valor inválido em \"%1\" das informações nutricionais.")
                                 .arg(QString::fromUtf8(n.rotulo)));
        l.insert(coluna, *q);
        l.insert(colunaVD, *v);
    }
    escritas << escritaInfNutricional(l, novo_);
}

// Resets the state without redrawing. Clearing codigo_ makes a later editar reload even if the
// same product is current.
void PaginaNutricional::descartar() {
    novo_ = alterada_ = false;
    linha_.reset();
    codigo_.clear();
}

}  // namespace produtos
