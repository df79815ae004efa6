// The company registration screen, the branch screen and the store lookup.
#include "app/frmempresa.h"
#include "core/ui/estilo.h"

#include <QScrollArea>

#include "cadastros/ui/xloc_cidade.h"
#include "cadastros/ui/xloc_empresa.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/inicializacao.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "core/usuarios.h"
#include "db/erro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace core {

namespace {

// A save or delete that failed half-way leaves nothing pending in the main
// connection's transaction for somebody else's commit to make permanent.
void desfazerPendente(db::Conexao& conexao) {
    // The rollback can itself fail with db::Erro, which is dropped: callers run this inside a
    // catch block before they show the first error, and a second exception would keep that message
    // from appearing.
    try {
        conexao.desfazer();
    } catch (const db::Erro&) {
    }
}

}  // namespace

namespace {

// The order matters only for display: these values are stored and looked up by their text, not by
// their position.
const QStringList kUfs{QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
                       QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                       QStringLiteral("EX"), QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"),
                       QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
                       QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RR"),
                       QStringLiteral("RO"), QStringLiteral("RJ"), QStringLiteral("RN"), QStringLiteral("RS"),
                       QStringLiteral("SC"), QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
// The order is part of the data. montar puts a blank item first, so entry N sits at combo index N,
// and that index is what is read from and written to CRT: "3 - REGIME NORMAL" is index 3 and is
// stored as "3".
const QStringList kCrts{QStringLiteral("1 - SIMPLES NACIONAL"),
                        QStringLiteral("2 - SIMPLES NACIONAL - EXCESSO DE SUBLIMITE DA RECEITA BRUTA"),
                        QStringLiteral("3 - REGIME NORMAL")};

// Chooses the control montar creates, and nothing more. Texto and Numero both become a plain line
// edit, SimNao and Marca both a check box. How a value is shown and stored is decided later in
// mostrarLoja and lerCampos, by control class and column name, so a new rate column must also be
// added to kPercentuais to be treated as a number.
enum class Tipo { Texto, Uf, Atividade, Crt, SimNao, Marca, Numero, Data };

// coluna is at once the record's column, the control's object name and its key in campos, so it
// must be unique across both tables. largura is the maximum text length, with 0 for no limit. The
// column is read as Latin-1 and the label as UTF-8, so accents belong in rotulo only.
struct Campo {
    const char* coluna;
    const char* rotulo;
    Tipo tipo = Tipo::Texto;
    int largura = 0;
};

// The rows appear on the form in this order, except that the sequence columns are gathered in one
// box placed where the first of them occurs. Several methods fetch columns such as CODIGO, FILIAL,
// CIDADE and CRT by name and use the control directly, so those rows must keep their names and
// kinds.
const Campo kEmpresa[] = {
    {"CODIGO", "Código:", Tipo::Texto, 6},
    {"FILIAL", "Nome:", Tipo::Texto, 50},
    {"FANTASIA", "Fantasia:", Tipo::Texto, 60},
    {"ENDERECO", "Endereço:", Tipo::Texto, 60},
    {"ENDERECO_NUMERO", "Número:", Tipo::Texto, 6},
    {"COMPLEMENTO", "Complemento:", Tipo::Texto, 50},
    {"BAIRRO", "Bairro:", Tipo::Texto, 30},
    {"CIDADE", "Cidade:", Tipo::Texto, 30},
    {"UF", "UF:", Tipo::Uf},
    {"COD_MUNICIPIO_IBGE", "Cód.Municipio:", Tipo::Texto, 10},
    {"IBGE", "IBGE:", Tipo::Texto, 10},
    {"CEP", "CEP:", Tipo::Texto, 9},
    {"TELEFONE", "Telefone:", Tipo::Texto, 25},
    {"FAX", "Fax:", Tipo::Texto, 25},
    {"CNPJ", "CNPJ:", Tipo::Texto, 25},
    {"IE", "IE:", Tipo::Texto, 14},
    {"INSC_MUNICIPAL", "IM:", Tipo::Texto, 20},
    {"CNAE", "CNAE:", Tipo::Texto, 10},
    {"RESPONSAVEL", "Responsável:", Tipo::Texto, 50},
    {"ATIVIDADE", "Atividade:", Tipo::Atividade},
    {"EMAIL", "E-Mail:", Tipo::Texto, 60},
    {"DATA_ABERTURA", "Abertura:", Tipo::Data},
    {"CONHECIMENTO", "Série NF:", Tipo::Numero},
    {"NOTAFISCAL", "Seq. NF:", Tipo::Texto, 15},
    {"NUMERO", "Número:", Tipo::Texto, 10},
    {"SERIE_CTE", "Série CTe:", Tipo::Texto, 6},
    {"SEQ_CTE", "Seq. CTe:", Tipo::Texto, 6},
    {"CRT", "CRT", Tipo::Crt},
    {"PERMITE_CREDITO", "Permite Crédito ICMS", Tipo::Marca},
    {"EMPRESA_ESTADUAL", "Micro Empresa Estadual", Tipo::SimNao},
    {"CONTRIBUINTE_IPI", "Contribuinte de IPI", Tipo::SimNao},
    {"OPTANTE_SIMPLES", "Optante pelo Simples", Tipo::SimNao},
    {"ECF", "Utiliza ECF ", Tipo::SimNao},
    {"SUBSTITUTO_TRIBUTARIO", "Substituto Tributário", Tipo::SimNao},
    {"OPTANTE_SUPER_SIMPLES", "Optante pelo Super Simples", Tipo::SimNao},
    {"IPI", "Taxa de IPI %", Tipo::Numero},
    {"ISS", "Simples Nacional % ", Tipo::Numero},
    {"PIS", "Taxa de PIS %", Tipo::Numero},
    {"COFINS", "Taxa de COFINS %", Tipo::Numero},
};

// The CONTADOR_ prefix keeps these keys apart from the company's in the shared campos map, and
// maisLongo also relies on it to recognise the telephone and fax boxes.
const Campo kContador[] = {
    {"CONTADOR_NOME", "Nome:", Tipo::Texto, 60},
    {"CONTADOR_ENDERECO", "Endereço:", Tipo::Texto, 60},
    {"CONTADOR_NUMERO", "Número:", Tipo::Texto, 5},
    {"CONTADOR_COMPLEMENTO", "Complemento:", Tipo::Texto, 60},
    {"CONTADOR_BAIRRO", "Bairro:", Tipo::Texto, 60},
    {"CONTADOR_CIDADE", "Cidade:", Tipo::Texto, 30},
    {"CONTADOR_UF", "UF:", Tipo::Uf},
    {"CONTADOR_COD_MUNICIPIO", "Cód.Municipio:", Tipo::Texto, 30},
    {"CONTADOR_COD_MUNICIPIO_IBGE", "IBGE:", Tipo::Texto, 10},
    {"CONTADOR_CEP", "CEP:", Tipo::Texto, 10},
    {"CONTADOR_FONE", "Telefone:", Tipo::Texto, 15},
    {"CONTADOR_FAX", "Fax:", Tipo::Texto, 15},
    {"CONTADOR_EMAIL", "E-Mail:", Tipo::Texto, 60},
    {"CONTADOR_CRC", "CRC:", Tipo::Texto, 15},
    {"CONTADOR_CPF", "CPF:", Tipo::Texto, 20},
    {"CONTADOR_CNPJ", "CNPJ Escritório:", Tipo::Texto, 25},
};

// Columns whose text changes as the field is left.
const QStringList kPercentuais{QStringLiteral("IPI"), QStringLiteral("ISS"), QStringLiteral("PIS"),
                               QStringLiteral("COFINS")};

// The longest value a box shows, where its column is wider than what it holds.
QString maisLongo(const QString& coluna) {
    // The tests look at parts of the name so that one test serves both pages: CNPJ also matches
    // CONTADOR_CNPJ, and the CEP ending also matches CONTADOR_CEP.
    if (coluna.contains(QStringLiteral("CNPJ")))
        return QStringLiteral("99.999.999/9999-99");
    if (coluna.contains(QStringLiteral("CPF")))
        return QStringLiteral("999.999.999-99");
    if (coluna.endsWith(QStringLiteral("CEP")))
        return QStringLiteral("99999-999");
    // CONTADOR_F covers both CONTADOR_FONE and CONTADOR_FAX.
    if (coluna == QStringLiteral("TELEFONE") || coluna == QStringLiteral("FAX") || coluna.startsWith(QStringLiteral("CONTADOR_F")))
        return QStringLiteral("(99)9999-9999");
    // An empty result tells montar to leave the box at its default width.
    return {};
}

// A rate with the process's decimal separator ("2,5").
QString textoNumero(double v) {
    // QString::number writes a point whatever the locale, hence the replacement. The 'g' format
    // with 15 digits drops trailing zeros and binary rounding noise, so 2.50 becomes "2.5" and,
    // where the separator is a comma, "2,5".
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), formatosProcesso().DecimalSeparator);
}

// Fields whose exit runs sairDoCampo. eventFilter compares this list with the object name, which
// montar sets to the column. The two cities are here for their lookup, the others for a rule
// applied to their text.
const QStringList kRegrasSaida{QStringLiteral("CEP"),          QStringLiteral("CONTADOR_CEP"),
                               QStringLiteral("TELEFONE"),     QStringLiteral("FAX"),
                               QStringLiteral("CONTADOR_FONE"), QStringLiteral("CONTADOR_FAX"),
                               QStringLiteral("CONTADOR_CPF"), QStringLiteral("CONTADOR_CNPJ"),
                               QStringLiteral("NUMERO"),       QStringLiteral("CONTADOR_NUMERO"),
                               QStringLiteral("CIDADE"),       QStringLiteral("CONTADOR_CIDADE")};

QPushButton* botao(const QString& texto, const QString& nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(nome);
    // With this policy a mouse press moves the focus to the button, so the field being typed in
    // gets its focus-out, and its exit rule, before clicked is emitted.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

// The result of exec is not consulted: the row held by the lookup alone tells whether something
// was chosen, and closing it without a choice gives nullopt. MUNICIPIO and IBGE are separate codes
// and end up in separate fields of the form.
std::optional<CidadeEscolhida> localizarCidadeEmpresa(QWidget* pai) {
    cadastros::Tfrmxloc_cidade janela(pai);
    janela.exec();
    const auto& linha = janela.escolhido();
    if (!linha)
        return std::nullopt;
    return CidadeEscolhida{linha->value(QStringLiteral("CIDADE")).toString(), linha->value(QStringLiteral("UF")).toString(),
                           linha->value(QStringLiteral("MUNICIPIO")).toString(),
                           linha->value(QStringLiteral("IBGE")).toString()};
}

// Returns just the code; the caller has to find it in its own list and load the store from there.
std::optional<QString> localizarEmpresa(QWidget* pai) {
    cadastros::Tfrmxloc_empresa janela(pai);
    janela.exec();
    const auto& linha = janela.escolhido();
    if (!linha)
        return std::nullopt;
    return linha->value(QStringLiteral("CODIGO")).toString();
}

// The order counts: montar creates the controls and button bar that the later lines use, the main
// file is opened before the store list is read, and the access level is known before editar
// decides on the menu actions. editar(false) comes last and leaves the screen in browsing mode.
Tfrmempresa::Tfrmempresa(Tfrmmodulo& modulo, bool multilojaAtivo, FuncaoAutentica autentica, QWidget* pai)
    : QDialog(pai), multiloja(multilojaAtivo), modulo_(modulo), autentica_(std::move(autentica)) {
    setObjectName(QStringLiteral("frmempresa"));
    setWindowTitle(QStringLiteral("EMPRESAS/EMITENTES | Ficha de Cadastro"));
    montar();
    // In multi-store mode the store list lives in the main file.
    if (multiloja) {
        // A failure here is reported but does not stop the screen from opening; the steps below
        // still run.
        try {
            abrirBancoPrincipal(modulo_, kArquivoServidor);
        } catch (const Erro& e) {
            dialogos().erro(QStringLiteral("Erro"), e.texto());
        } catch (const db::Erro& e) {
            dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    }
    // With LIMITADO the button bar is hidden, the menu holds a single action, editar leaves the
    // menus alone and keyPressEvent accepts only Escape. A new way into an edit has to respect
    // limitado as well.
    limitado = acesso(modulo_.Conexao, modulo_.cod_usuario, QStringLiteral("01.01")) == QStringLiteral("LIMITADO");
    pbotoes->setVisible(!limitado);
    if (limitado) {  // looking only: the one action left is "Sair"
        setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* sair = new QAction(QStringLiteral("Sair"), this);
        connect(sair, &QAction::triggered, this, &QDialog::reject);
        addAction(sair);
    } else {
        // the pop-up menus name the keys the screen already takes
        setContextMenuPolicy(Qt::ActionsContextMenu);
        // The text after the tab is shown in the menu's shortcut column and is only a label. No
        // shortcut is set on the action, because keyPressEvent already handles the key.
        auto item = [this](const QString& texto, const QString& tecla, void (Tfrmempresa::*fazer)()) {
            auto* a = new QAction(texto + QLatin1Char('\t') + tecla, this);
            connect(a, &QAction::triggered, this, fazer);
            return a;
        };
        // F2 and Esc appear in both sets with different meanings, so the two must not be attached
        // together; editar swaps them with the mode.
        acoesNavegacao = {item(QStringLiteral("Incluir"), QStringLiteral("F2"), &Tfrmempresa::incluir),
                          item(QStringLiteral("Alterar"), QStringLiteral("F3"), &Tfrmempresa::alterar),
                          item(QStringLiteral("Excluir"), QStringLiteral("Del"), &Tfrmempresa::excluir),
                          item(QStringLiteral("Localizar"), QStringLiteral("F6"), &Tfrmempresa::localizar)};
        auto* fechar = new QAction(QStringLiteral("Fechar\tEsc"), this);
        connect(fechar, &QAction::triggered, this, &QDialog::reject);
        acoesNavegacao << fechar;
        acoesEdicao = {item(QStringLiteral("Gravar"), QStringLiteral("F2"), &Tfrmempresa::gravar),
                       item(QStringLiteral("Cancelar"), QStringLiteral("Esc"), &Tfrmempresa::cancelar)};
    }
    recarregar(QString());
    editar(false);
}

void Tfrmempresa::montar() {
    auto* l = new QVBoxLayout(this);
    paginas = new QTabWidget;
    l->addWidget(paginas);
    // The invoice sequences are a group of their own: its "Número:" is not
    // the address's (nor the accountant's, on the other page).
    const QStringList sequencias{QStringLiteral("CONHECIMENTO"), QStringLiteral("NOTAFISCAL"), QStringLiteral("NUMERO"),
                                 QStringLiteral("SERIE_CTE"), QStringLiteral("SEQ_CTE")};
    // Builds one tab from a field table and returns its outer form, so that the caller can append
    // further rows such as the logo box. The list parameter is generic because the two tables are
    // arrays of different lengths, hence of different types.
    auto pagina = [&](const QString& titulo, const auto& lista) {
        auto* w = new QWidget;
        auto* raiz = new QFormLayout(w);
        QFormLayout* grupoSequencias = nullptr;
        for (const Campo& c : lista) {
            QFormLayout* f = raiz;
            // The box is created on the first match and reused for the rest. The match is on the
            // whole name, so CONTADOR_NUMERO stays an ordinary row and the accountant's page gets
            // no box.
            if (sequencias.contains(QString::fromLatin1(c.coluna))) {
                if (!grupoSequencias) {
                    auto* g = new QGroupBox(QStringLiteral("Sequências"));
                    g->setObjectName(QStringLiteral("gsequencias"));
                    grupoSequencias = new QFormLayout(g);
                    raiz->addRow(g);
                }
                f = grupoSequencias;
            }
            const QString coluna = QString::fromLatin1(c.coluna);
            const QString rotulo = QString::fromUtf8(c.rotulo);
            QWidget* campo = nullptr;
            switch (c.tipo) {
            case Tipo::Uf: {
                auto* cb = new QComboBox;
                // The blank item stands for no value; mostrarLoja falls back to it when the stored
                // text is not in the list, and incluir starts from it.
                cb->addItem(QString());
                cb->addItems(kUfs);
                campo = cb;
                break;
            }
            case Tipo::Atividade: {
                auto* cb = new QComboBox;
                cb->addItems({QString(), QStringLiteral("COMÉRCIO"), QStringLiteral("INDÚSTRIA"),
                              QStringLiteral("DISTRIBUIDORA")});
                campo = cb;
                break;
            }
            case Tipo::Crt: {
                auto* cb = new QComboBox;
                cb->addItem(QString());
                cb->addItems(kCrts);
                // Loading a record also changes the index. The editando_ test keeps that from
                // replacing the stored OPTANTE_SIMPLES with a derived value, so the rule runs only
                // while the form is being edited.
                connect(cb, &QComboBox::currentIndexChanged, this, [this] {
                    if (editando_)
                        crtMudou();
                });
                campo = cb;
                break;
            }
            case Tipo::SimNao:
            // The check box carries its own caption, so its row is added further down without a
            // separate label.
            case Tipo::Marca: campo = new QCheckBox(rotulo); break;
            default: {
                auto* e = new QLineEdit;
                if (c.largura > 0)
                    e->setMaxLength(c.largura);
                if (c.tipo == Tipo::Data)
                    campoData(e);
                else if (const QString exemplo = maisLongo(coluna); !exemplo.isEmpty())
                    larguraPara(e, exemplo);
                // The filter is installed on each line edit; eventFilter itself picks out those
                // that have an exit rule.
                e->installEventFilter(this);
                // Enter moves on to the next control, and the focus leaving this one also triggers
                // its exit rule.
                connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
                campo = e;
            }
            }
            // Must be the column name: eventFilter passes the object name on to sairDoCampo as the
            // column.
            campo->setObjectName(coluna);
            campos.insert(coluna, campo);
            if (c.tipo == Tipo::SimNao || c.tipo == Tipo::Marca) {
                f->addRow(campo);
            } else if (coluna == QStringLiteral("CIDADE") || coluna == QStringLiteral("CONTADOR_CIDADE")) {
                auto* linha = new QHBoxLayout;
                linha->addWidget(campo);
                // Each table has one city column, so this runs once per page and fills one of the
                // two button members. Both are set by the time the clicks are connected after the
                // pages are built.
                QPushButton* b = botao(QStringLiteral("..."), coluna == QStringLiteral("CIDADE")
                                                                  ? QStringLiteral("bcidade")
                                                                  : QStringLiteral("bcidade_contador"));
                linha->addWidget(b);
                (coluna == QStringLiteral("CIDADE") ? bcidade : bcidade_contador) = b;
                f->addRow(rotulo, linha);
            } else {
                f->addRow(rotulo, campo);
            }
        }
        // the pages scroll on a short desktop; the button bar stays below
        paginas->addTab(areaRolavel(w), titulo);
        return raiz;
    };
    QFormLayout* empresa = pagina(QStringLiteral("Dados da Empresa"), kEmpresa);
    pagina(QStringLiteral("Dados do Contador"), kContador);
    // The code comes from the record or from novaLoja and is not typed. alterar takes an empty
    // code to mean that no store is shown.
    edit(QStringLiteral("CODIGO"))->setReadOnly(true);
    connect(bcidade, &QPushButton::clicked, this, [this] { escolherCidade(false); });
    connect(bcidade_contador, &QPushButton::clicked, this, [this] { escolherCidade(true); });

    auto* logo = new QGroupBox(QStringLiteral("Logo Empresa"));
    auto* ll = new QHBoxLayout(logo);
    blogo_incluir = botao(QStringLiteral("Incluir"), QStringLiteral("blogo_incluir"));
    blogo_deletar = botao(QStringLiteral("Deletar"), QStringLiteral("blogo_deletar"));
    ll->addWidget(blogo_incluir);
    ll->addWidget(blogo_deletar);
    empresa->addRow(logo);
    // The picture is only read into memory here; it travels with the record when gravar runs. If
    // the choice is cancelled or the file cannot be opened, the previous logo choice stands,
    // because logo_ changes only after the read.
    connect(blogo_incluir, &QPushButton::clicked, this, [this] {
        const auto arquivo = dialogos().escolherArquivo(QStringLiteral("Logo Empresa"),
                                                         QStringLiteral("PNG (*.png);;Bitmaps (*.bmp)"), false);
        if (!arquivo)
            return;
        QFile f(*arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Não foi possível ler ") + *arquivo);
            return;
        }
        imagemLogo_ = f.readAll();
        logo_ = Logo::Trocar;
    });
    // Deleting is likewise only a mark until gravar. The last of the two buttons used wins, since
    // each one sets both logo_ and imagemLogo_.
    connect(blogo_deletar, &QPushButton::clicked, this, [this] {
        imagemLogo_.clear();
        logo_ = Logo::Apagar;
    });

    pbotoes = new QWidget;
    pbotoes->setObjectName(QStringLiteral("pbotoes"));
    auto* lb = new QHBoxLayout(pbotoes);
    bprimeiro = botao(QStringLiteral("|<"), QStringLiteral("bprimeiro"));
    banterior = botao(QStringLiteral("<"), QStringLiteral("banterior"));
    bproximo = botao(QStringLiteral(">"), QStringLiteral("bproximo"));
    bultimo = botao(QStringLiteral(">|"), QStringLiteral("bultimo"));
    bincluir = botao(QStringLiteral("F2 | Incluir"), QStringLiteral("bincluir"));
    balterar = botao(QStringLiteral("F3 | Alterar"), QStringLiteral("balterar"));
    bexcluir = botao(QStringLiteral("Del | Excluir"), QStringLiteral("bexcluir"));
    bfechar = botao(QStringLiteral("ESC | Sair"), QStringLiteral("bfechar"));
    bgravar = botao(QStringLiteral("F2 | Gravar"), QStringLiteral("bgravar"));
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), QStringLiteral("bcancelar"));
    // Both modes share this bar; editar shows the first eight buttons while browsing and the last
    // two while editing.
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, bincluir, balterar, bexcluir, bfechar, bgravar,
                           bcancelar})
        lb->addWidget(b);
    l->addWidget(pbotoes);
    // The four buttons may ask for a position outside the list, because mostrarLoja limits it: "<"
    // on the first store asks for -1 and stays at 0.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mostrarLoja(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mostrarLoja(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mostrarLoja(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mostrarLoja(static_cast<int>(codigos_.size()) - 1); });
    connect(bincluir, &QPushButton::clicked, this, &Tfrmempresa::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmempresa::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmempresa::excluir);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmempresa::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmempresa::cancelar);
}

// These three return null when the column has no control or the control is of another class, so
// the caller must know which kind montar created.
QLineEdit* Tfrmempresa::edit(const QString& coluna) const { return qobject_cast<QLineEdit*>(campos.value(coluna)); }
QComboBox* Tfrmempresa::combo(const QString& coluna) const { return qobject_cast<QComboBox*>(campos.value(coluna)); }
QCheckBox* Tfrmempresa::caixa(const QString& coluna) const { return qobject_cast<QCheckBox*>(campos.value(coluna)); }

// Reads the list of codes again and shows the given store. A code that is not found gives -1 from
// indexOf and falls back to the first store, which is how the screen opens and what it shows after
// a deletion.
void Tfrmempresa::recarregar(const QString& codigo) {
    codigos_ = codigosLojas(modulo_.Conexao);
    const int i = static_cast<int>(codigos_.indexOf(codigo));
    mostrarLoja(i >= 0 ? i : 0);
}

// Does nothing while an edit is open, so that moving about cannot overwrite typed data. Code that
// wants to refresh after an edit must therefore call editar(false) first. The record read here
// stays in registro_, which later serves as the base for lerCampos and as the earlier state handed
// to gravarLoja.
void Tfrmempresa::mostrarLoja(int indice) {
    if (editando_)
        return;
    if (codigos_.isEmpty()) {
        // With no stores the cleared record blanks every control in the loop below, and -1 makes
        // excluir return at once.
        atual_ = -1;
        registro_.clear();
    } else {
        // The list is known not to be empty here, which std::clamp needs: its upper limit must not
        // be below the lower one. With 3 stores, a request for 3 gives 2.
        atual_ = std::clamp(indice, 0, static_cast<int>(codigos_.size()) - 1);
        registro_ = lerLoja(modulo_.Conexao, codigos_[atual_]);
    }
    for (auto it = campos.begin(); it != campos.end(); ++it) {
        const QVariant v = registro_.value(it.key());
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            // Null shows as an empty box for each kind of column. Rates go through textoNumero to
            // get the local decimal separator; the remaining columns are shown as their plain
            // text.
            if (it.key() == QStringLiteral("DATA_ABERTURA"))
                mostrarData(e, v.isNull() ? QDate() : v.toDateTime().date());
            else if (kPercentuais.contains(it.key()) && !v.isNull())
                e->setText(textoNumero(v.toDouble()));
            else
                e->setText(v.isNull() ? QString() : v.toString());
        } else if (auto* cb = qobject_cast<QComboBox*>(it.value())) {
            // CRT is stored as a digit that doubles as the combo index, while the other combos are
            // matched by their text. findText gives -1 for an unknown value, and std::max turns
            // that into the blank item.
            if (it.key() == QStringLiteral("CRT"))
                cb->setCurrentIndex(v.toString().isEmpty() ? 0 : std::max(0, v.toString().toInt()));
            else
                cb->setCurrentIndex(std::max(0, cb->findText(v.toString())));
        } else if (auto* ck = qobject_cast<QCheckBox*>(it.value())) {
            // PERMITE_CREDITO is stored as 1 or 0, the other boxes as S or N; lerCampos writes
            // them back the same way.
            ck->setChecked(it.key() == QStringLiteral("PERMITE_CREDITO") ? v.toInt() == 1
                                                                          : v.toString() == QStringLiteral("S"));
        }
    }
    // Forgets a logo choice made in an edit that was abandoned; cancelar relies on this by calling
    // mostrarLoja.
    logo_ = Logo::Manter;
    imagemLogo_.clear();
}

CamposRegistro Tfrmempresa::lerCampos() const {
    // Starts from the record as loaded, or as prepared by novaLoja, so that columns without a
    // control keep their values; the loop then replaces those that have one.
    CamposRegistro r = registro_;
    for (auto it = campos.begin(); it != campos.end(); ++it) {
        const QString& c = it.key();
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            const QString t = e->text();
            if (c == QStringLiteral("DATA_ABERTURA")) {
                // A valid date is stored at midnight and anything else as null. gravar has already
                // refused a date that does not read, so null here comes from a box without a date.
                const DataDigitada d = lerCampoData(e);
                r.insert(c, d.estado == DataDigitada::Valida ? QVariant(QDateTime(d.data, QTime(0, 0))) : QVariant());
            } else if (c == QStringLiteral("CONHECIMENTO")) {
                // This column is stored as an integer, and an empty box becomes null rather than
                // 0.
                r.insert(c, t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed().toInt()));
            } else if (kPercentuais.contains(c)) {
                // gravar refused text that is no number; an empty box is 0
                r.insert(c, numeroDigitado(t).value_or(0.0));
            } else {
                r.insert(c, t);
            }
        } else if (auto* cb = qobject_cast<QComboBox*>(it.value())) {
            // The reverse of mostrarLoja: index 2 gives "2" and the blank item gives an empty
            // string. Storing the combo's text would put the whole description in the column.
            r.insert(c, c == QStringLiteral("CRT") ? (cb->currentIndex() > 0 ? QString::number(cb->currentIndex())
                                                                              : QString())
                                                    : cb->currentText());
        } else if (auto* ck = qobject_cast<QCheckBox*>(it.value())) {
            r.insert(c, c == QStringLiteral("PERMITE_CREDITO") ? QVariant(ck->isChecked() ? 1 : 0)
                                                                : QVariant(ck->isChecked() ? QStringLiteral("S")
                                                                                           : QStringLiteral("N")));
        }
    }
    return r;
}

// The one switch between browsing and editing. editando_ also controls mostrarLoja, crtMudou,
// sairDoCampo and the meaning of the keys, so it should not be set elsewhere. nova_ tells gravar
// whether to insert a store or update one.
void Tfrmempresa::editar(bool sim, bool nova) {
    editando_ = sim;
    nova_ = nova;
    if (!limitado) {
        // Both sets are removed before one is added, so the menu ends up with a single set
        // whatever the mode was before. A limited user keeps just the action added in the
        // constructor.
        for (QAction* a : acoesNavegacao + acoesEdicao)
            removeAction(a);
        addActions(sim ? acoesEdicao : acoesNavegacao);
    }
    paginas->setEnabled(sim);
    for (QPushButton* b : {bincluir, balterar, bexcluir, bfechar, bprimeiro, banterior, bproximo, bultimo})
        b->setVisible(!sim);
    bgravar->setVisible(sim);
    bcancelar->setVisible(sim);
    if (sim) {
        const QString crt = combo(QStringLiteral("CRT"))->currentIndex() > 0
                                ? QString::number(combo(QStringLiteral("CRT"))->currentIndex())
                                : QString();
        // Credit can be ticked only under CRT 1 or 2. This has to be worked out here because
        // crtMudou ignores changes made while the record was loading: index 0 or 3 turns the box
        // off, index 1 or 2 turns it on.
        caixa(QStringLiteral("PERMITE_CREDITO"))->setEnabled(crt == QStringLiteral("1") || crt == QStringLiteral("2"));
        paginas->setCurrentIndex(0);
        edit(QStringLiteral("FILIAL"))->setFocus();
    } else {
        paginas->setCurrentIndex(0);
        balterar->setFocus();
    }
}

void Tfrmempresa::incluir() {
    CamposRegistro nova;
    try {
        // The new record is fetched before any control is touched, so if this fails the screen
        // still shows the current store in browsing mode.
        nova = novaLoja(modulo_.econexao2);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // Both pages are cleared while editando_ is still false, so resetting the CRT combo does not
    // set off crtMudou.
    for (QWidget* w : campos) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            cb->setCurrentIndex(0);
        else if (auto* ck = qobject_cast<QCheckBox*>(w))
            ck->setChecked(false);
    }
    // Replaces the record of the store shown before; otherwise lerCampos would carry that store's
    // columns without controls into the new one. atual_ is left alone, so cancelar returns to that
    // store.
    registro_ = nova;
    edit(QStringLiteral("CODIGO"))->setText(nova.value(QStringLiteral("CODIGO")).toString());
    // PIS and COFINS stay blank here; lerCampos turns a blank rate into 0 as well.
    for (const char* c : {"IPI", "ISS"})
        edit(QString::fromLatin1(c))->setText(QStringLiteral("0"));
    logo_ = Logo::Manter;
    editar(true, true);
}

void Tfrmempresa::alterar() {
    // The code is empty when there is no store to show, as mostrarLoja leaves it for an empty
    // list.
    if (edit(QStringLiteral("CODIGO"))->text().isEmpty()) {
        dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    editar(true, false);
}

void Tfrmempresa::gravar() {
    // a date or a rate that does not read is refused here, never saved as
    // nothing or 0
    if (QLineEdit* abertura = edit(QStringLiteral("DATA_ABERTURA"));
        lerCampoData(abertura).estado == DataDigitada::Invalida) {
        // The edit stays open with the text as typed, and the page is switched first because a
        // control on a hidden tab cannot take the focus.
        dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        paginas->setCurrentIndex(0);
        abertura->setFocus();
        return;
    }
    for (const QString& coluna : kPercentuais) {
        QLineEdit* e = edit(coluna);
        // A blank rate passes. The four rate columns are all in kEmpresa, so the first page is the
        // right one to bring forward.
        if (!e->text().trimmed().isEmpty() && !numeroDigitado(e->text().trimmed())) {
            dialogos().aviso(QStringLiteral("Atenção"),
                             QStringLiteral("Valor inválido no campo %1: %2").arg(coluna, e->text()));
            paginas->setCurrentIndex(0);
            e->setFocus();
            return;
        }
    }
    GravacaoLoja g;
    g.loja = lerCampos();
    g.nova = nova_;
    // An existing store goes with the record as it was when the edit began; a new one has no
    // earlier state. The record on screen may have changed since it was read, and that case comes
    // back as RegistroAlterado.
    if (!nova_)
        g.lida = registro_;
    g.logo = logo_;
    g.imagemLogo = imagemLogo_;
    ResultadoLoja r;
    try {
        r = gravarLoja(modulo_, g);
    } catch (const RegistroAlterado& e) {
        // The rollback comes before the reload so that the screen does not read half-written data,
        // and editar(false) comes before recarregar because mostrarLoja ignores calls during an
        // edit. What was typed is given up in favour of the stored record.
        desfazerPendente(modulo_.Conexao);
        dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        editar(false);
        recarregar(g.loja.value(QStringLiteral("CODIGO")).toString());
        return;
    } catch (const Erro& e) {
        // The edit stays open so the data can be corrected. The exception does not say which field
        // is at fault, so the focus goes to FILIAL when the name is blank and to CNPJ otherwise.
        desfazerPendente(modulo_.Conexao);
        dialogos().erro(QStringLiteral("Aviso"), e.texto());
        paginas->setCurrentIndex(0);
        edit(g.loja.value(QStringLiteral("FILIAL")).toString().trimmed().isEmpty() ? QStringLiteral("FILIAL")
                                                                                   : QStringLiteral("CNPJ"))
            ->setFocus();
        return;
    } catch (const db::Erro& e) {
        // After a database failure the typed values and the editing mode are kept, so saving can
        // be tried again.
        desfazerPendente(modulo_.Conexao);
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // A save can turn multi-store mode on, but never off again for this window.
    multiloja = multiloja || r.multiloja;
    editar(false);
    // The code is taken from what was saved, not from atual_, because a new store has its own
    // place in the list that was just read again.
    recarregar(g.loja.value(QStringLiteral("CODIGO")).toString());
    if (r.lojaCriada)
        dialogos().informacao(QStringLiteral("Informação"), QStringLiteral("Loja criada com sucesso."));
}

void Tfrmempresa::cancelar() {
    // The mode must end first, or mostrarLoja would return without doing anything. It then reads
    // the store again from the database, which discards the typed text and the chosen logo.
    editar(false);
    mostrarLoja(atual_);
}

void Tfrmempresa::excluir() {
    if (atual_ < 0)
        return;
    // Without an authentication function the deletion is refused, just as when the function
    // answers no.
    if (!autentica_ || !autentica_(QStringLiteral("Excluir EMPRESA"), 4)) {
        dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        excluirLoja(modulo_.Conexao, codigos_[atual_]);
    } catch (const db::Erro& e) {
        desfazerPendente(modulo_.Conexao);
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // The deleted code is gone from the new list, so the screen goes back to the first store.
    recarregar(QString());
}

void Tfrmempresa::localizar() {
    const auto codigo = localizarEmpresa(this);
    if (!codigo)
        return;
    // The comparison ignores case, unlike the exact search in recarregar. If the code is not in
    // the list loaded by this screen, the store shown does not change.
    for (int i = 0; i < codigos_.size(); ++i)
        if (codigos_[i].compare(*codigo, Qt::CaseInsensitive) == 0)
            mostrarLoja(i);
}

void Tfrmempresa::crtMudou() {
    const int i = combo(QStringLiteral("CRT"))->currentIndex();
    // Going back to the blank item leaves both boxes as they are.
    if (i == 0)
        return;
    const QString crt = QString::number(i);
    // Ticks or clears the box from the CRT chosen, replacing what was there; the user can still
    // change it afterwards. With CRT 3 the credit box is also disabled, which matches the rule
    // editar applies when an edit starts.
    caixa(QStringLiteral("OPTANTE_SIMPLES"))->setChecked(optanteSimplesDoCrt(crt) == QStringLiteral("S"));
    caixa(QStringLiteral("PERMITE_CREDITO"))->setEnabled(crt != QStringLiteral("3"));
}

void Tfrmempresa::escolherCidade(bool contador) {
    // vsql_localizar is shared through modulo_; it is emptied first so that nothing left in it by
    // an earlier use carries over to this lookup.
    modulo_.vsql_localizar.clear();
    const auto c = localizarCidadeEmpresa(this);
    if (c) {
        if (contador) {
            edit(QStringLiteral("CONTADOR_COD_MUNICIPIO"))->setText(c->codMunicipio);
            edit(QStringLiteral("CONTADOR_COD_MUNICIPIO_IBGE"))->setText(c->ibge);
            edit(QStringLiteral("CONTADOR_CIDADE"))->setText(c->cidade);
            combo(QStringLiteral("CONTADOR_UF"))->setCurrentIndex(std::max(0, combo(QStringLiteral("CONTADOR_UF"))->findText(c->uf)));
        } else {
            // The names do not line up with the accountant's: here COD_MUNICIPIO_IBGE takes the
            // municipality code and IBGE takes the IBGE code, while on the other page the column
            // ending in _IBGE takes the IBGE code.
            edit(QStringLiteral("COD_MUNICIPIO_IBGE"))->setText(c->codMunicipio);
            edit(QStringLiteral("IBGE"))->setText(c->ibge);
            edit(QStringLiteral("CIDADE"))->setText(c->cidade);
            combo(QStringLiteral("UF"))->setCurrentIndex(std::max(0, combo(QStringLiteral("UF"))->findText(c->uf)));
        }
    }
    // The focus returns to the city whether or not one was chosen.
    edit(contador ? QStringLiteral("CONTADOR_CIDADE") : QStringLiteral("CIDADE"))->setFocus();
}

void Tfrmempresa::sairDoCampo(const QString& coluna) {
    QLineEdit* e = edit(coluna);
    if (!editando_ || !e)
        return;
    if (coluna == QStringLiteral("CIDADE") || coluna == QStringLiteral("CONTADOR_CIDADE")) {
        // Leaving a blank city opens the lookup as its button does; a city typed by hand is
        // accepted as it is.
        if (e->text().isEmpty())
            escolherCidade(coluna == QStringLiteral("CONTADOR_CIDADE"));
        return;
    }
    // the padding applies on every exit; the masks only to a field with text
    const bool preenchimento = coluna == QStringLiteral("NUMERO") || coluna == QStringLiteral("CONTADOR_NUMERO");
    if (!preenchimento && e->text().isEmpty())
        return;
    // regraCampoLoja does not touch the control: it returns the text to show, or marks the value
    // invalid. An invalid value stays in the box and the focus goes back to it.
    const CampoLoja r = regraCampoLoja(coluna, e->text());
    if (r.invalido) {
        dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("CNPJ Inválido!"));
        e->setFocus();
        return;
    }
    e->setText(r.texto);
}

bool Tfrmempresa::eventFilter(QObject* o, QEvent* e) {
    // Focus-out also arrives when the window loses activation, so a rule may run again on text it
    // has already formatted. The event is then passed on, because the line edit needs it too.
    if (e->type() == QEvent::FocusOut)
        if (auto* ed = qobject_cast<QLineEdit*>(o); ed && kRegrasSaida.contains(ed->objectName()))
            sairDoCampo(ed->objectName());
    return QDialog::eventFilter(o, e);
}

void Tfrmempresa::keyPressEvent(QKeyEvent* e) {
    // Other keys stop here for a limited user, since the actions below would otherwise remain
    // reachable although the button bar is hidden.
    if (limitado) {
        if (e->key() == Qt::Key_Escape)
            reject();
        return;
    }
    // F2 and Escape change meaning with the mode, while F3, Delete and F6 do nothing during an
    // edit. Escape is handled here rather than by QDialog, which would close the window instead of
    // cancelling the edit.
    switch (e->key()) {
    case Qt::Key_F2: editando_ ? gravar() : incluir(); return;
    case Qt::Key_F3:
        if (!editando_)
            alterar();
        return;
    case Qt::Key_Delete:
        if (!editando_)
            excluir();
        return;
    case Qt::Key_F6:
        if (!editando_)
            localizar();
        return;
    case Qt::Key_Escape: editando_ ? cancelar() : reject(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// --- Tfrmfilial ---

Tfrmfilial::Tfrmfilial(db::Conexao& conexao, db::Conexao& econexao2, FuncaoAutentica autentica, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), autentica_(std::move(autentica)) {
    // A smaller form over the same stores, limited to the code, the name and the invoice sequence.
    // Its buttons stay visible in each mode; modo_ records what is going on, and gravar acts
    // according to it.
    setObjectName(QStringLiteral("frmfilial"));
    setWindowTitle(QStringLiteral("FILIAL | Ficha de Cadastro"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    ecodigo = new QLineEdit;
    efilial = new QLineEdit;
    efilial->setMaxLength(50);
    enotafiscal = new QLineEdit;
    enotafiscal->setMaxLength(15);
    f->addRow(QStringLiteral("CÓDIGO:"), ecodigo);
    f->addRow(QStringLiteral("FILIAL:"), efilial);
    f->addRow(QStringLiteral("SEQUÊNCIA DO NÚMERO DA NOTA FISCAL:"), enotafiscal);
    l->addLayout(f);
    auto* lb = new QHBoxLayout;
    bprimeiro = botao(QStringLiteral("|<"), QStringLiteral("bprimeiro"));
    banterior = botao(QStringLiteral("<"), QStringLiteral("banterior"));
    bproximo = botao(QStringLiteral(">"), QStringLiteral("bproximo"));
    bultimo = botao(QStringLiteral(">|"), QStringLiteral("bultimo"));
    bincluir = botao(QStringLiteral("Incluir"), QStringLiteral("bincluir"));
    balterar = botao(QStringLiteral("Alterar"), QStringLiteral("balterar"));
    bgravar = botao(QStringLiteral("Gravar"), QStringLiteral("bgravar"));
    bexcluir = botao(QStringLiteral("Excluir"), QStringLiteral("bexcluir"));
    blocalizar = botao(QStringLiteral("Localizar"), QStringLiteral("blocalizar"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, bincluir, balterar, bgravar, bexcluir, blocalizar})
        lb->addWidget(b);
    l->addLayout(lb);
    // The search panel stays hidden until Localizar is pressed, and escolherBusca hides it again
    // once a row is picked.
    plocalizar = new QWidget;
    auto* lp = new QVBoxLayout(plocalizar);
    auto* opcoes = new QHBoxLayout;
    rfilial = new QRadioButton(QStringLiteral("Filial"));
    rcodigo = new QRadioButton(QStringLiteral("Código"));
    rfilial->setChecked(true);
    opcoes->addWidget(rfilial);
    opcoes->addWidget(rcodigo);
    lp->addLayout(opcoes);
    elocalizar = new QLineEdit;
    lp->addWidget(elocalizar);
    glocalizar = new QTableWidget(0, 2);
    glocalizar->setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("NOME DA FILIAL")});
    glocalizar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    glocalizar->setSelectionBehavior(QAbstractItemView::SelectRows);
    lp->addWidget(glocalizar);
    plocalizar->hide();
    l->addWidget(plocalizar);

    connect(bprimeiro, &QPushButton::clicked, this, [this] { mostrar(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mostrar(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mostrar(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mostrar(static_cast<int>(codigos_.size()) - 1); });
    connect(bincluir, &QPushButton::clicked, this, &Tfrmfilial::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmfilial::alterar);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmfilial::gravar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmfilial::excluir);
    connect(blocalizar, &QPushButton::clicked, this, [this] {
        plocalizar->show();
        elocalizar->setFocus();
    });
    // Enter in the search box fills the grid, and activating a row there picks the store.
    connect(elocalizar, &QLineEdit::returnPressed, this, &Tfrmfilial::buscar);
    connect(glocalizar, &QTableWidget::activated, this, &Tfrmfilial::escolherBusca);
    habilitar(false);
    recarregar(QString());
}

void Tfrmfilial::habilitar(bool sim) {
    for (QLineEdit* e : {ecodigo, efilial, enotafiscal})
        e->setEnabled(sim);
    // The code can be selected but not typed over, even while the other fields are open for
    // editing.
    ecodigo->setReadOnly(true);
}

void Tfrmfilial::recarregar(const QString& codigo) {
    codigos_ = codigosLojas(conexao_);
    const int i = static_cast<int>(codigos_.indexOf(codigo));
    // As on the company screen, an unknown code falls back to the first store.
    mostrar(i >= 0 ? i : 0);
}

void Tfrmfilial::mostrar(int indice) {
    if (codigos_.isEmpty()) {
        atual_ = -1;
        for (QLineEdit* e : {ecodigo, efilial, enotafiscal})
            e->clear();
        return;
    }
    atual_ = std::clamp(indice, 0, static_cast<int>(codigos_.size()) - 1);
    const CamposRegistro r = lerLoja(conexao_, codigos_[atual_]);
    // Kept as the earlier state that gravar passes along when an existing store is edited.
    lida_ = r;
    ecodigo->setText(r.value(QStringLiteral("CODIGO")).toString());
    efilial->setText(r.value(QStringLiteral("FILIAL")).toString());
    enotafiscal->setText(r.value(QStringLiteral("NOTAFISCAL")).toString());
}

void Tfrmfilial::incluir() {
    QString codigo;
    try {
        // The code is obtained before any field changes, so a failure leaves the store on screen
        // and the mode as they were.
        codigo = codifica(econexao2_, QStringLiteral("000004"));
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    efilial->clear();
    enotafiscal->clear();
    ecodigo->setText(codigo);
    habilitar(true);
    efilial->setFocus();
    modo_ = Modo::Inclusao;
}

void Tfrmfilial::alterar() {
    if (ecodigo->text().isEmpty()) {
        dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    habilitar(true);
    modo_ = Modo::Edicao;
}

void Tfrmfilial::gravar() {
    // Gravar can be pressed at any time, so without an open edit it must do nothing.
    if (modo_ == Modo::Consulta)
        return;
    try {
        // A new store passes linhaNova, because lida_ still holds the store that was on screen
        // before.
        gravarFilial(conexao_, ecodigo->text(), efilial->text(), enotafiscal->text(), modo_ == Modo::Inclusao,
                     modo_ == Modo::Inclusao ? core::linhaNova : &lida_);
    } catch (const RegistroAlterado& e) {
        // The edit is given up and the same store is read again, so the user sees the values now
        // stored.
        dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        modo_ = Modo::Consulta;
        habilitar(false);
        recarregar(ecodigo->text());
        return;
    } catch (const db::Erro&) {
        // modo_ and the typed text are kept, so the user can correct them and press Gravar again.
        desfazerPendente(conexao_);
        dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não foi possível gravar o registro! Favor verificar"));
        return;
    }
    modo_ = Modo::Consulta;
    habilitar(false);
    recarregar(ecodigo->text());
}

void Tfrmfilial::excluir() {
    if (ecodigo->text().isEmpty())
        return;
    // As on the company screen, a missing authentication function counts as a refusal.
    if (!autentica_ || !autentica_(QStringLiteral("Excluir Filial"), 4)) {
        dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        excluirLoja(conexao_, ecodigo->text());
    } catch (const db::Erro& e) {
        desfazerPendente(conexao_);
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    recarregar(QString());
}

void Tfrmfilial::buscar() {
    const auto achados = localizarFiliais(conexao_, elocalizar->text(), rcodigo->isChecked());
    // Sets the grid to the size of the new result, which also drops rows left by a longer earlier
    // search; setItem takes ownership of the items.
    glocalizar->setRowCount(static_cast<int>(achados.size()));
    for (int i = 0; i < achados.size(); ++i) {
        glocalizar->setItem(i, 0, new QTableWidgetItem(achados[i].first));
        glocalizar->setItem(i, 1, new QTableWidgetItem(achados[i].second));
    }
    // With results the first row is selected and focused, so Enter can pick it straight away. With
    // none the grid is empty and the focus stays where it was.
    if (!achados.isEmpty()) {
        glocalizar->setCurrentCell(0, 0);
        glocalizar->setFocus();
    }
}

void Tfrmfilial::escolherBusca() {
    const int linha = glocalizar->currentRow();
    // currentRow is -1 when no cell is current, and there would be no item to read.
    if (linha < 0)
        return;
    recarregar(glocalizar->item(linha, 0)->text());
    plocalizar->hide();
}

}  // namespace core
