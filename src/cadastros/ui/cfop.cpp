/*
 * Shows and edits the CFOP records one at a time. The screen keeps the sorted list of codes and a
 * position in it; moving reads that record afresh into lida_ and the fields. One table describes
 * the fields and drives the layout, the display and the reading back. The base screen calls the
 * ao... methods for its commands, and saving, deleting or finding a record ends by reloading the
 * list and choosing a position again.
 */
#include "cadastros/ui/cfop.h"

#include "cadastros/ui/xloc_fiscal.h"
#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/direitos_controles.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fiscal {

namespace {

// One field of the form. The column name is also the key in campos_, by which refusals find their
// field, and the member pointer links the edit box to its place in Cfop.
struct CampoCfop {
    const char* coluna;
    const char* rotulo;
    QString Cfop::* valor;
    int largura;
    int linha, coluna2;
};

const CampoCfop kCampos[] = {
    {"CFOP", "CFOP:", &Cfop::cfop, 5, 0, 0},
    {"SIMPLIFICADO", "Simplificado:", &Cfop::simplificado, 50, 0, 1},
    {"NATUREZA", "Natureza:", &Cfop::natureza, 200, 1, 0},
    {"TIPO", "Tipo:", &Cfop::tipo, 1, 2, 0},
    {"ST", "CST Principal:", &Cfop::st, 11, 3, 0},
    {"CLASSIFICACAO_FISCAL", "Classificação Fiscal:", &Cfop::classificacaoFiscal, 20, 3, 1},
    {"ICMS", "ICMS:", &Cfop::icms, 12, 4, 0},
    {"REDUCAO_ICMS", "ICMS Reduzido:", &Cfop::reducaoIcms, 12, 4, 1},
    {"MARGEM_AGREGADA", "Margem Agregada ST:", &Cfop::margemAgregada, 12, 5, 0},
    {"OBS1", "Observações:", &Cfop::obs1, 80, 6, 0},
    {"OBS2", "", &Cfop::obs2, 80, 7, 0},
    {"OBS3", "", &Cfop::obs3, 80, 8, 0},
    {"OBS4", "", &Cfop::obs4, 80, 9, 0},
};

ConexoesFiscais conexoesDoPrograma() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const core::SessaoAcesso* s = core::sessaoAtual();
    // Without a session or a logged-in user the identifier is 0.
    return {m.Conexao, m.conn, s && s->usuario() ? s->usuario()->id : 0};
}

}  // namespace

Tfrmcfop::Tfrmcfop(QWidget* pai) : core::TelaCadastro(QString(), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmcfop"));
    setWindowTitle(QStringLiteral("CFOP | Ficha de Cadastro"));
    resize(820, 460);
    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    auto* g = new QGridLayout(pficha);
    for (const CampoCfop& k : kCampos) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("e") + QString::fromLatin1(k.coluna).toLower());
        e->setMaxLength(k.largura);
        campos_.insert(QString::fromLatin1(k.coluna), e);
        const bool larga = QByteArray(k.coluna).startsWith("OBS") || QByteArray(k.coluna) == "NATUREZA";
        // Each table column takes two grid columns, label and edit: coluna2 = 1 puts them in 2 and
        // 3. Wide fields span three, up to the right edge.
        g->addWidget(new QLabel(QString::fromUtf8(k.rotulo)), k.linha, k.coluna2 * 2);
        g->addWidget(e, k.linha, k.coluna2 * 2 + 1, 1, larga ? 3 : 1);
    }
    g->addWidget(new QLabel(QStringLiteral("1 - Entrada   2 - Saída    3 - Serviço    4 - Exportação")), 2, 2, 1, 2);
    corpo->addWidget(pficha);
    corpo->addStretch();

    bprimeiro = new QPushButton(QStringLiteral("<<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">>"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->addWidget(b);
    // The four buttons need no limits of their own, because mover clamps the position.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });

    definirExclusao(QStringLiteral("Excluir cfop"), 4);
    prepararCampos(pficha);
    // The codes must be loaded before mover can choose one, and the rights are applied last, when
    // all the controls exist.
    recarregarLista();
    mover(0);
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.CFOP"));
}

void Tfrmcfop::recarregarLista() {
    codigos_.clear();
    db::Consulta q(c_.Conexao, QStringLiteral("select CFOP from c000030 order by CFOP"));
    while (q.proxima())
        codigos_ << q.texto(QStringLiteral("CFOP"));
}

void Tfrmcfop::mover(int posicao) {
    // An empty list gives -1, which mostrar shows as blank fields. With three codes, a request for
    // 3 stays at 2 and one for -1 stays at 0.
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    mostrar();
}

void Tfrmcfop::irPara(const QString& cfop) {
    recarregarLista();
    // A code that isn't in the list gives -1 and so shows the first record.
    mover(std::max(0, static_cast<int>(codigos_.indexOf(cfop))));
}

void Tfrmcfop::mostrar() {
    // Read again on each move; a record deleted meanwhile shows as blank. The result stays in
    // lida_ as the state an edit started from.
    const std::optional<Cfop> lido = posicao_ >= 0 ? lerCfop(c_.Conexao, codigos_.at(posicao_)) : std::nullopt;
    lida_ = lido.value_or(Cfop{});
    for (const CampoCfop& k : kCampos)
        campos_.value(QString::fromLatin1(k.coluna))->setText(lida_.*k.valor);
}

Cfop Tfrmcfop::lerCampos() const {
    Cfop c;
    for (const CampoCfop& k : kCampos)
        c.*k.valor = campos_.value(QString::fromLatin1(k.coluna))->text().trimmed();
    return c;
}

bool Tfrmcfop::aoIncluir() {
    // Only the fields are blanked. The position stays, so aoCancelar can show the previous record
    // again.
    for (QLineEdit* e : campos_)
        e->clear();
    return true;
}

bool Tfrmcfop::aoAlterar() {
    if (campos_.value(QStringLiteral("CFOP"))->text().trimmed().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

bool Tfrmcfop::aoGravar() {
    const Cfop c = lerCampos();
    const bool nova = estado() == core::EstadoCadastro::Incluindo;
    try {
        // An edit passes the row as it was last read, and a new record passes the linhaNova marker
        // instead.
        gravarCfop(c_, c, nova ? core::linhaNova : &lida_);
    } catch (const RecusaCfop& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        // The refusal names a column; one that has no field here gives null and moves no focus.
        if (QLineEdit* e = campos_.value(r.campo()))
            e->setFocus();
        return false;
    }
    // The list is read again because a new code has to take its place in the order.
    irPara(c.cfop);
    return true;
}

void Tfrmcfop::aoCancelar() { mostrar(); }

void Tfrmcfop::aoExcluir() {
    if (cfopAtual().isEmpty())
        return;
    excluirCfop(c_, cfopAtual());
    // Keeping the index shows the record after the deleted one; after deleting the last, mover
    // steps back to the new last.
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void Tfrmcfop::aoLocalizar() {
    // The search leaves the chosen code in vretorno1 of the shared module.
    if (localizarCfop(this, DirecaoCfop::Todas))
        irPara(core::frmmodulo().vretorno1);
}

void Tfrmcfop::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    pficha->setEnabled(ed);
    // Moving is blocked during an edit, since it would overwrite the typed values and lida_.
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
    // The code identifies the record, so it can be typed only for a new one; that is why editing
    // starts in NATUREZA.
    campos_.value(QStringLiteral("CFOP"))->setReadOnly(estado == core::EstadoCadastro::Editando);
    if (ed)
        campos_.value(estado == core::EstadoCadastro::Incluindo ? QStringLiteral("CFOP") : QStringLiteral("NATUREZA"))
            ->setFocus();
}

void Tfrmcfop::aoSairCampo(QWidget* w) {
    QLineEdit* cfop = campos_.value(QStringLiteral("CFOP"));
    QLineEdit* tipo = campos_.value(QStringLiteral("TIPO"));
    // Warns about a duplicate as soon as the code is left, before the rest is typed. An empty code
    // is let through here.
    if (w == cfop && estado() == core::EstadoCadastro::Incluindo && !cfop->text().trimmed().isEmpty() &&
        cfopExiste(c_.Conexao, cfop->text())) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), kCfopJaCadastrada);
        cfop->setFocus();
    } else if (w == tipo) {
        try {
            // Reports a refused type by throwing, and the focus then returns to the field.
            conferirTipoCfop(tipo->text());
        } catch (const RecusaCfop& r) {
            core::dialogos().aviso(r.titulo(), r.texto());
            tipo->setFocus();
        }
    }
}

}  // namespace fiscal
