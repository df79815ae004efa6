// The carrier registration screen.
#include "cadastros/ui/transportador.h"

#include "cadastros/ui/arquivo_texto_nfe.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/xloc_transportador.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace cadastros {

namespace {

ConexoesCadastro conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCadastro{m.Conexao, m.econexao2, m.conn};
}

}  // namespace

Tfrmtransportador::Tfrmtransportador(QWidget* pai) : Ficha(QStringLiteral("000010"), pai) {
    setObjectName(QStringLiteral("frmtransportador"));
    setWindowTitle(QStringLiteral("TRANSPORTADOR | Ficha de Cadastro"));
    resize(820, 560);

    auto* ficha = new QGroupBox;
    ficha->setObjectName(QStringLiteral("pficha"));
    auto* g = new QGridLayout(ficha);
    ecodigo = somenteLeitura();
    etipo = edit(1, true);
    etipo->setObjectName(QStringLiteral("etipo"));
    etipo->setMaximumWidth(40);
    enome = edit(80);
    enome->setObjectName(QStringLiteral("enome"));
    lrg = new QLabel(QStringLiteral("C.IDENTID.:"));
    lcpf = new QLabel(QStringLiteral("CPF"));
    erg = edit(25);
    ecpf = edit(25);
    ecpf->setObjectName(QStringLiteral("ecpf"));
    eendereco = edit(80);
    enumero = edit(10, true);
    enumero->setObjectName(QStringLiteral("enumero"));
    ebairro = edit(30);
    ecidade = somenteLeitura();
    // Read-only, filled by the city picker, but still reachable by Tab and mouse: leaving it empty
    // makes aoSairCampo ask for a city again.
    ecidade->setFocusPolicy(Qt::StrongFocus);
    bcidade = botaoBusca();
    cbuf = lista(listaUF(), true);
    ecep = edit(10, false);
    eibge = somenteLeitura();
    ecod_municipio_ibge = somenteLeitura();
    etelefone = edit(20);
    ecelular = edit(20);
    eplaca = edit(10);
    cbufplaca = lista(listaUFPlaca(), false);
    eantt = edit(10);
    edata = edit(10);
    // With this mask Qt returns "//" for an untouched field, not an empty string, so a test for
    // emptiness must allow for the separators.
    edata->setInputMask(QStringLiteral("99/99/9999;_"));
    for (QLineEdit*& e : eobs)
        e = edit(80);

    // r is the current grid row. The first cell of a line raises it with ++r and the other cells
    // reuse it: Código is at 0, Nome at 1, CPF and identity at 2. A line added without raising it
    // would overlap the one before.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Código:")), r, 0);
    g->addLayout(linha({ecodigo, new QLabel(QStringLiteral("Tipo:")), etipo,
                        new QLabel(QStringLiteral("(1 - Motorista / 2 - Transportador)"))}),
                 r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Nome:")), ++r, 0);
    g->addWidget(enome, r, 1, 1, 3);
    g->addWidget(lcpf, ++r, 0);
    g->addWidget(ecpf, r, 1);
    g->addWidget(lrg, r, 2);
    g->addWidget(erg, r, 3);
    linhasEndereco(g, r, eendereco, enumero, ebairro, ecep, ecidade, bcidade, cbuf);
    g->addWidget(new QLabel(QStringLiteral("IBGE:")), ++r, 0);
    g->addWidget(eibge, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Cód. Município:")), r, 2);
    g->addWidget(ecod_municipio_ibge, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Telefone:")), ++r, 0);
    g->addWidget(etelefone, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Celular:")), r, 2);
    g->addWidget(ecelular, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Placa:")), ++r, 0);
    g->addLayout(linha({eplaca, new QLabel(QStringLiteral("UF Placa:")), cbufplaca}), r, 1);
    g->addWidget(new QLabel(QStringLiteral("ANTT:")), r, 2);
    g->addWidget(eantt, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Cadastro:")), ++r, 0);
    g->addWidget(edata, r, 1);
    for (QLineEdit* e : eobs) {
        g->addWidget(new QLabel(e == eobs[0] ? QStringLiteral("Obs.:") : QString()), ++r, 0);
        g->addWidget(e, r, 1, 1, 3);
    }
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    corpo->addWidget(ficha);
    corpo->addStretch();
    paineisEdicao_ << ficha;

    connect(bcidade, &QPushButton::clicked, this, [this] {
        if (editando())
            escolherCidade();
    });
    connect(brelatorios, &QPushButton::clicked, this, [this] { Tfrmlista_transportador2(this).exec(); });
    // the outside NF-e emitter's carrier file
    bfuncoes = new QPushButton(QStringLiteral("&Funções"));  // Alt+F opens it by keyboard
    bfuncoes->setObjectName(QStringLiteral("bfuncoes"));
    bfuncoes->setAutoDefault(false);
    bfuncoes->setFocusPolicy(Qt::NoFocus);
    auto* funcoes = new QMenu(bfuncoes);
    aExportarSelecionado = funcoes->addAction(QStringLiteral("NFe - Exportar Transportador Selecionado"));
    aExportarTodos = funcoes->addAction(QStringLiteral("NFe - Exportar todos os Transportadores"));
    bfuncoes->setMenu(funcoes);
    barraBotoes->insertWidget(barraBotoes->indexOf(brelatorios) + 1, bfuncoes);
    connect(aExportarSelecionado, &QAction::triggered, this, [this] {
        if (!codigoAtual().isEmpty())
            fiscal::exportarTransportadoresDaTela(codigoAtual());
    });
    // std::nullopt asks for all carriers, which is why the entry above passes on only a real code.
    connect(aExportarTodos, &QAction::triggered, this, [] { fiscal::exportarTransportadoresDaTela(std::nullopt); });

    for (QLineEdit* e : {ecep})
        mascaraAoSair(e, QStringLiteral("99999-999"), QLatin1Char('-'));
    prepararCampos(this);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Transportadora"));
    aplicarEstado(core::EstadoCadastro::Navegando);
}

QStringList Tfrmtransportador::listarCodigos() { return codigosTransportadores(core::frmmodulo().Conexao); }

// An empty code and a code with no row both end in a blank Transportador, so the fields do not
// keep the previous carrier's data.
void Tfrmtransportador::mostrarCodigo(const QString& codigo) {
    mostrar(codigo.isEmpty() ? Transportador{}
                             : lerTransportador(core::frmmodulo().Conexao, codigo).value_or(Transportador{}));
}

void Tfrmtransportador::mostrar(const Transportador& t) {
    // The carrier as loaded is kept beside the fields: lerCampos starts from it and aoGravar hands
    // it over for an edit, so it must not be changed while the user types.
    lido_ = t;
    ecodigo->setText(t.CODIGO);
    etipo->setText(t.TIPO ? QString::number(t.TIPO) : QString());
    enome->setText(t.NOME);
    ecpf->setText(t.CPF);
    erg->setText(t.RG);
    eendereco->setText(t.ENDERECO);
    enumero->setText(t.NUMERO);
    ebairro->setText(t.BAIRRO);
    ecidade->setText(t.CIDADE);
    cbuf->setCurrentText(t.UF);
    ecep->setText(t.CEP);
    eibge->setText(t.IBGE);
    ecod_municipio_ibge->setText(t.COD_MUNICIPIO_IBGE);
    etelefone->setText(t.TELEFONE);
    ecelular->setText(t.CELULAR);
    eplaca->setText(t.PLACA);
    // findText gives -1 for a state not in the list; max turns that into 0, the first entry, where
    // setCurrentIndex(-1) would leave no selection.
    cbufplaca->setCurrentIndex(std::max(0, cbufplaca->findText(t.UFPLACA)));
    eantt->setText(t.ANTT);
    edata->setText(textoData(t.DATA));
    eobs[0]->setText(t.OBS1);
    eobs[1]->setText(t.OBS2);
    eobs[2]->setText(t.OBS3);
    const RotulosTransportador r = rotulosTransportadorGravado(t.TIPO);
    lrg->setText(r.rg);
    lcpf->setText(r.documento);
}

Transportador Tfrmtransportador::lerCampos() const {
    // Starting from lido_ keeps the members that have no field on the screen. For a new carrier
    // aoIncluir has emptied lido_, so nothing comes over from the carrier shown before.
    Transportador t = lido_;
    t.CODIGO = ecodigo->text();
    t.TIPO = etipo->text().toInt();
    t.NOME = enome->text();
    t.CPF = ecpf->text();
    t.RG = erg->text();
    t.ENDERECO = eendereco->text();
    t.NUMERO = enumero->text();
    t.BAIRRO = ebairro->text();
    t.CIDADE = ecidade->text();
    t.UF = cbuf->currentText();
    t.CEP = ecep->text();
    t.IBGE = eibge->text();
    t.COD_MUNICIPIO_IBGE = ecod_municipio_ibge->text();
    t.TELEFONE = etelefone->text();
    t.CELULAR = ecelular->text();
    t.PLACA = eplaca->text();
    t.UFPLACA = cbufplaca->currentText();
    t.ANTT = eantt->text();
    t.DATA = lerData(edata->text());
    t.OBS1 = eobs[0]->text();
    t.OBS2 = eobs[1]->text();
    t.OBS3 = eobs[2]->text();
    return t;
}

// The export menu is off during an edit, so a file is not made from a carrier whose changes are
// still unsaved. An edit starts in the type field, whose value decides the document labels and
// check.
void Tfrmtransportador::aplicarEstado(core::EstadoCadastro estado) {
    Ficha::aplicarEstado(estado);
    if (bfuncoes)
        bfuncoes->setEnabled(estado == core::EstadoCadastro::Navegando);
    if (estado != core::EstadoCadastro::Navegando)
        etipo->setFocus();
}

bool Tfrmtransportador::aoIncluir() {
    const Transportador t = novoTransportador(core::frmmodulo().econexao2);
    definirCodigoNovo(t.CODIGO);
    mostrar(t);
    // Must follow mostrar, which has just set lido_ to the drafted carrier; in the opposite order
    // the draft would remain as the loaded row.
    lido_ = Transportador{};
    return true;
}

bool Tfrmtransportador::aoGravar() {
    // The date is checked before lerCampos parses it, and a refusal ends the save with nothing
    // written.
    if (!conferirData(edata))
        return false;
    Transportador t = lerCampos();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        gravarTransportador(conexoes(), t, novo, operadorAtual(), novo ? core::linhaNova : &lido_);
    } catch (const core::RegistroAlterado&) {
        throw;
    } catch (const core::Erro& e) {
        if (mostrarErro(e) == QLatin1String("NOME"))
            enome->setFocus();
        return false;
    }
    recarregar(t.CODIGO);
    return true;
}

void Tfrmtransportador::aoExcluir() {
    if (atual_ < 0)
        return;
    // Kept in a local, so the return does not depend on what recarregar does to atual_. Once index
    // 2 is deleted, the old index 3 takes its place, and the user stays at the same point of the
    // list.
    const int antes = atual_;
    try {
        excluirTransportador(conexoes(), codigos_.at(atual_), operadorAtual(), core::autenticaInstalada());
    } catch (const core::Erro& e) {
        mostrarErro(e);
        recarregar();
        irPara(antes);
        return;
    }
    recarregar();
    irPara(antes);
}

void Tfrmtransportador::aoLocalizar() { localizarCom<Tfrmxloc_transportador>(); }

void Tfrmtransportador::aoEntrarCampo(QWidget* campo) {
    // Only a new carrier gets today's date, and it does so each time the field is entered,
    // replacing what was there; a stored date is not touched. The format fills the ten positions
    // of the input mask.
    if (campo == edata && estado() == core::EstadoCadastro::Incluindo)
        edata->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

bool Tfrmtransportador::conferirTipo() {
    try {
        // Throws for a type it does not accept. Both labels are set after it returns, so a refused
        // type leaves them as they were.
        const RotulosTransportador r = rotulosTipoTransportador(etipo->text());
        lrg->setText(r.rg);
        lcpf->setText(r.documento);
        return true;
    } catch (const core::Erro& e) {
        mostrarErro(e);
        etipo->setFocus();
        return false;
    }
}

// Supplies two steps to conferirDocumentoUnico: one runs the document through the rule for its
// type, the other looks up the code of the carrier already holding it, or nothing. The type is
// read from etipo when the step runs, so the last typed one counts.
bool Tfrmtransportador::conferirDocumento() {
    return conferirDocumentoUnico(
        ecpf, QStringLiteral("transportador"),
        [this](const QString& d) { return documentoTransportador(etipo->text().toInt(), d); },
        [](const QString& d) -> std::optional<QString> {
            if (const auto t = transportadorPorDocumento(core::frmmodulo().Conexao, d))
                return t->CODIGO;
            return std::nullopt;
        });
}

// City, state and both municipality codes are written together so that they match. Closing the
// picker without a choice changes none of them, but the focus still goes to the city.
void Tfrmtransportador::escolherCidade() {
    if (const auto c = escolherCidadeFicha(this)) {
        ecod_municipio_ibge->setText(c->cod_municipio_ibge);
        eibge->setText(c->ibge);
        ecidade->setText(c->cidade);
        cbuf->setCurrentText(c->uf);
    }
    ecidade->setFocus();
}

void Tfrmtransportador::aoSairCampo(QWidget* campo) {
    // No return here, yet the phones go no further: no later test names them and they are not in
    // simples, so they do not ask for a city.
    if (campo == etelefone || campo == ecelular)
        formatarTelefone(static_cast<QLineEdit*>(campo));
    if (campo == etipo) {
        conferirTipo();
        return;
    }
    if (campo == ecpf) {
        conferirDocumento();
        return;
    }
    if (campo == enumero) {
        enumero->setText(numeroTransportador(enumero->text()));
        return;
    }
    if (campo == edata) {
        conferirData(edata);
        return;
    }
    // leaving a plain field with no city yet asks for one
    const QList<QWidget*> simples{ecodigo, enome, eendereco, ebairro, ecidade, erg, eplaca, eantt,
                                  eobs[0], eobs[1], eobs[2], cbuf, cbufplaca};
    // ecidade is in the list itself, so leaving it empty after a cancelled picker opens the picker
    // again. Type, document, number and date have returned above and do not reach this.
    if (simples.contains(campo) && ecidade->text().isEmpty())
        escolherCidade();
}

}  // namespace cadastros
