/*
 * Browses and edits the rows of c000019 in one form whose line edits are built from the kCampos
 * table and kept in campos_ under their column names. codigos_ holds only the codes, in order, and
 * posicao_ the place in it; mover sets that place and mostrar reads the row afresh from the
 * database. The base screen's hooks (aoIncluir, aoGravar, aoExcluir and the rest) do the work of
 * each button. A save goes from the fields through lerCampos to gravarMarca, together with lida_,
 * the row as last shown, and irPara then reloads the list around the saved code.
 */
#include "produtos/ui/marca.h"

#include "core/cadastro.h"
#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/localizar_produtos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace produtos {

namespace {

struct CampoMarca {
    const char* coluna;
    const char* rotulo;
    int largura;
    int linha, coluna2, extensao;  // place in the form: row, column pair, pairs spanned
};

// The order counts: mostrar fills the fields by position from a list in this same order, so a new
// column needs an entry here, a value at the same index there and a line in lerCampos. UF is
// absent because it is a combo, placed by hand in the free pair of row 4.
constexpr CampoMarca kCampos[] = {
    {"CODIGO", "Código:", 6, 0, 0, 1},         {"DATA", "Data do Cadastro:", 10, 0, 1, 1},
    {"NOME", "Nome:", 80, 1, 0, 2},            {"ENDERECO", "Endereço:", 80, 2, 0, 1},
    {"NUMERO", "Número:", 10, 2, 1, 1},        {"BAIRRO", "Bairro:", 30, 3, 0, 1},
    {"CIDADE", "Cidade:", 40, 3, 1, 1},        {"CEP", "CEP:", 10, 4, 1, 1},
    {"TELEFONE1", "Telefones:", 20, 5, 0, 1},  {"TELEFONE2", "", 20, 5, 1, 1},
    {"FAX", "Fax:", 20, 6, 0, 1},              {"EMAIL", "Email:", 80, 6, 1, 1},
    {"IE", "IE:", 20, 7, 0, 1},                {"CNPJ", "CNPJ:", 24, 7, 1, 1},
    {"CONTATO1", "Contato #1:", 40, 8, 0, 1},  {"CELULAR1", "Celular:", 20, 8, 1, 1},
    {"CONTATO2", "Contato #2:", 40, 9, 0, 1},  {"CELULAR2", "Celular:", 20, 9, 1, 1},
    {"HOMEPAGE", "Home Page:", 80, 10, 0, 2},
};

}  // namespace

Tfrmmarca::Tfrmmarca(QWidget* pai) : core::TelaCadastro(QStringLiteral("000019"), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmmarca"));
    setWindowTitle(tituloMarca(core::configInteiro(c_.Conexao, QStringLiteral("RAMO_ATIVIDADE"))));
    resize(820, 480);
    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    auto* g = new QGridLayout(pficha);
    for (const CampoMarca& k : kCampos) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("e") + QString::fromLatin1(k.coluna).toLower());
        // The limit also cuts text set by the program, so a width below the column's would shorten
        // a stored value on display and then at the next save.
        e->setMaxLength(k.largura);
        if (QLatin1String(k.coluna) == QLatin1String("DATA"))
            core::campoData(e);  // digits only: a name typed on never lands in the date
        campos_.insert(QString::fromLatin1(k.coluna), e);
        // Each pair takes two grid columns, label then field. NOME, in pair 0 and spanning 2, has
        // its label in column 0 and its field across columns 1 to 3 (2 * 2 - 1 = 3 columns).
        g->addWidget(new QLabel(QString::fromUtf8(k.rotulo)), k.linha, k.coluna2 * 2);
        g->addWidget(e, k.linha, k.coluna2 * 2 + 1, 1, k.extensao * 2 - 1);
    }
    cbuf = new QComboBox;
    cbuf->setObjectName(QStringLiteral("cbuf"));
    cbuf->addItems(listaUFMarca());
    g->addWidget(new QLabel(QStringLiteral("UF:")), 4, 0);
    g->addWidget(cbuf, 4, 1);
    // The combo is created after all the line edits, so creation order would put it last; its
    // place is between CIDADE and CEP, as on the form.
    ordemPropria({campos_.value(QStringLiteral("CIDADE")), cbuf, campos_.value(QStringLiteral("CEP"))});
    campos_.value(QStringLiteral("CODIGO"))->setReadOnly(true);
    corpo->addWidget(pficha);
    corpo->addStretch();

    bprimeiro = new QPushButton(QStringLiteral("<<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">>"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->addWidget(b);
    // The buttons pass positions that may lie outside the list; mover brings them back into range.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });

    definirExclusao(QStringLiteral("Excluir registro"), 4);
    prepararCampos(pficha);
    recarregarLista();
    mover(0);
    // Called here because a virtual call made in the base constructor cannot reach this class's
    // override. It needs pficha, the browse buttons and campos_ to exist already.
    aplicarEstado(core::EstadoCadastro::Navegando);
}

// Leaves posicao_ alone, so it may point past the end of the new list until the caller runs mover.
void Tfrmmarca::recarregarLista() {
    codigos_.clear();
    db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO from c000019 order by CODIGO"));
    while (q.proxima())
        codigos_ << q.texto(QStringLiteral("CODIGO"));
}

void Tfrmmarca::mover(int posicao) {
    // With 5 codes, 5 becomes 4 and -1 becomes 0. An empty list is tested first, since std::clamp
    // needs an upper bound not below the lower one; it gives -1, which mostrar shows as a blank
    // form.
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    mostrar();
}

// Reloads first so that a code just saved is found. A code not in the list gives -1 from indexOf,
// raised to 0: the first record is shown.
void Tfrmmarca::irPara(const QString& codigo) {
    recarregarLista();
    mover(std::max(0, static_cast<int>(codigos_.indexOf(codigo))));
}

void Tfrmmarca::mostrar() {
    // The row may have been deleted elsewhere since the list was read; it then shows blank, just
    // as an empty list does.
    const std::optional<Marca> m = posicao_ >= 0 ? lerMarca(c_.Conexao, codigos_.at(posicao_)) : std::nullopt;
    const Marca v = m.value_or(Marca{});
    lida_ = v;
    // Same order as kCampos, one value for each entry: the loop below pairs them by index alone.
    const QStringList valores = {v.CODIGO,   v.DATA.isValid() ? v.DATA.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                 v.NOME,     v.ENDERECO, v.NUMERO,    v.BAIRRO,   v.CIDADE, v.CEP,      v.TELEFONE1, v.TELEFONE2,
                                 v.FAX,      v.EMAIL,    v.IE,        v.CNPJ,     v.CONTATO1, v.CELULAR1, v.CONTATO2, v.CELULAR2,
                                 v.HOMEPAGE};
    int i = 0;
    for (const CampoMarca& k : kCampos)
        campos_.value(QString::fromLatin1(k.coluna))->setText(valores.at(i++));
    // A UF missing from the list gives -1 as well, so nothing is selected and lerCampos reads it
    // back as empty.
    cbuf->setCurrentIndex(v.UF.isEmpty() ? -1 : static_cast<int>(listaUFMarca().indexOf(v.UF)));
}

Marca Tfrmmarca::lerCampos() const {
    const auto t = [this](const char* c) { return campos_.value(QString::fromLatin1(c))->text().trimmed(); };
    Marca m;
    m.CODIGO = t("CODIGO");
    m.NOME = t("NOME");
    const QDate d = QDate::fromString(t("DATA"), QStringLiteral("dd/MM/yyyy"));
    // An empty or unreadable date becomes a null one without complaint, which is why aoGravar
    // checks the field before calling this.
    m.DATA = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    m.ENDERECO = t("ENDERECO");
    m.NUMERO = t("NUMERO");
    m.BAIRRO = t("BAIRRO");
    m.CIDADE = t("CIDADE");
    m.UF = cbuf->currentText();
    m.CEP = t("CEP");
    m.TELEFONE1 = t("TELEFONE1");
    m.TELEFONE2 = t("TELEFONE2");
    m.FAX = t("FAX");
    m.CELULAR1 = t("CELULAR1");
    m.CELULAR2 = t("CELULAR2");
    m.CONTATO1 = t("CONTATO1");
    m.CONTATO2 = t("CONTATO2");
    m.EMAIL = t("EMAIL");
    m.HOMEPAGE = t("HOMEPAGE");
    m.CNPJ = t("CNPJ");
    m.IE = t("IE");
    return m;
}

// posicao_ stays on the record shown before, so aoCancelar can return to it.
bool Tfrmmarca::aoIncluir() {
    for (QLineEdit* e : campos_)
        e->clear();
    cbuf->setCurrentIndex(-1);
    campos_.value(QStringLiteral("CODIGO"))->setText(sortearCodigo());
    campos_.value(QStringLiteral("DATA"))->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    return true;
}

bool Tfrmmarca::aoAlterar() {
    if (codigoAtual().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

bool Tfrmmarca::aoGravar() {
    // Must come before lerCampos, which would turn a mistyped date into no date at all and let it
    // be saved.
    if (core::lerCampoData(campos_.value(QStringLiteral("DATA"))).estado == core::DataDigitada::Invalida) {
        campos_.value(QStringLiteral("DATA"))->setFocus();
        throw core::Erro(QStringLiteral("Data Inválida"));
    }
    Marca m = lerCampos();
    const bool nova = estado() == core::EstadoCadastro::Incluindo;
    try {
        gravarMarca(c_, m, nova, &lida_);
    } catch (const core::RegistroAlterado&) {
        // Passed on without moving the focus, as no single field is to blame.
        throw;
    } catch (const core::Erro& e) {
        // Recognised by its exact text: if gravarMarca words the message differently, the focus no
        // longer goes to the CNPJ.
        if (e.texto() == QLatin1String("CNPJ Inválido!"))
            campos_.value(QStringLiteral("CNPJ"))->setFocus();
        else if (m.NOME.isEmpty())
            campos_.value(QStringLiteral("NOME"))->setFocus();
        throw;
    }
    irPara(m.CODIGO);
    return true;
}

void Tfrmmarca::aoCancelar() { mostrar(); }

void Tfrmmarca::aoExcluir() {
    if (codigoAtual().isEmpty())
        return;
    excluirMarca(c_, codigoAtual());
    // The same index now holds the record after the deleted one. Deleting the last of 5 (index 4)
    // leaves 4 codes, and mover falls back to index 3.
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void Tfrmmarca::aoLocalizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vsql_localizar.clear();
    Tfrmxloc_marca loc(this);
    loc.exec();
    // The choice comes back through the shared module, not through exec's result; empty leaves the
    // current record in place.
    if (!m.vretorno1.isEmpty())
        irPara(m.vretorno1);
}

void Tfrmmarca::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    pficha->setEnabled(ed);
    // Browsing is shut off during editing because mover ends in mostrar, which would overwrite
    // what was typed.
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
    // Only after pficha is enabled, since a disabled field cannot take the focus. DATA is the
    // first field that can be typed in, CODIGO being read-only.
    if (ed)
        campos_.value(QStringLiteral("DATA"))->setFocus();
}

void Tfrmmarca::aoSairCampo(QWidget* w) {
    QLineEdit* nome = campos_.value(QStringLiteral("NOME"));
    if (w == nome) {
        if (nome->text().trimmed().isEmpty()) {
            core::dialogos().erro(QStringLiteral("Atenção"),
                                  QStringLiteral("Favor informar um nome válido para este registro!"));
            nome->setFocus();
            return;
        }
        // Only a new record is compared with the existing names; answering no to the question
        // cancels the inclusion.
        if (estado() == core::EstadoCadastro::Incluindo) {
            if (const auto e = marcaMesmoNome(c_.Conexao, nome->text(), codigoNovo());
                e && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaMarcaDuplicada(*e), false))
                cancelar();
        }
    } else if (w == campos_.value(QStringLiteral("DATA"))) {
        if (core::lerCampoData(campos_.value(QStringLiteral("DATA"))).estado == core::DataDigitada::Invalida) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            w->setFocus();
        }
    } else if (w == campos_.value(QStringLiteral("CNPJ"))) {
        QLineEdit* e = campos_.value(QStringLiteral("CNPJ"));
        try {
            // When cnpjMarca throws, setText is never reached, so the number stays as typed for
            // the user to correct.
            e->setText(cnpjMarca(e->text()));
        } catch (const core::Erro& erro) {
            core::dialogos().erro(QStringLiteral("Atenção"), erro.texto());
            e->setFocus();
        }
    } else if (w == campos_.value(QStringLiteral("CEP"))) {
        campos_.value(QStringLiteral("CEP"))->setText(cepMarca(campos_.value(QStringLiteral("CEP"))->text()));
    }
}

}  // namespace produtos
