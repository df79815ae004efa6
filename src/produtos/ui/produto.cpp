/*
 * Runs the product screen: a row of c000025 is read into a map from column to value, spread over
 * the widgets, edited, and gathered again into a row for gravarProduto. Tables of columns drive
 * how the fields are built, shown and read, so the three stay in step. mover() fills atual_ and
 * lido_ and redraws the screen; until a save, changes wait in the widgets, in atual_ (the picture)
 * and in the added pages, and aoGravar collects them. The state itself comes from the base class,
 * whose hooks aoIncluir, aoAlterar, aoGravar and aoCancelar are filled in here.
 */
#include "produtos/ui/produto.h"

#include "cadastros/ui/arquivo_texto_nfe.h"
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/listas_fiscais.h"
#include "cadastros/ui/xloc_fiscal.h"

#include "core/configuracoes.h"
#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/texto.h"
#include "moeda/moeda.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/multiloja_selecao.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/codigo_barras.h"
#include "platform/mascara.h"
#include "cadastros/ui/loc_fornecedor.h"
#include "produtos/ficha_produto.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/lista_movimentos.h"
#include "produtos/ui/produto_total.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/industrializacao.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/pagina_dados.h"
#include "produtos/ui/pagina_produto.h"
#include "produtos/ui/produto_atualizapreco.h"
#include "produtos/ui/produto_balanco.h"
#include "produtos/ui/produto_consultaserial.h"
#include "produtos/ui/produto_grade.h"
#include "produtos/ui/produto_movimentar.h"
#include "produtos/ui/produto_nutricional.h"
#include "produtos/ui/produto_rentabilidade.h"
#include "produtos/ui/produto_serial.h"
#include "produtos/ui/produto_composicao.h"
#include "produtos/ui/produto_preco.h"
#include "produtos/ui/receita.h"
#include "produtos/ui/xloc_produto.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>

namespace produtos {

namespace {

// Display masks: quantities show three decimals and money two. A stored figure can be finer than
// its text, which is why lerCampos compares the text with mostrados_ before it reads a number
// back.
const QString kQtde = QStringLiteral("###,###,##0.000");
const QString kValor = QStringLiteral("###,###,##0.00");

// The kind picks the input helper in the constructor, the mask in mostrarValor and the way
// lerCampos reads the box: text as a string, figures as a double, dates as a QDateTime at
// midnight.
enum class Tipo { Texto, Numero, Dinheiro, Data };
// Where a field lies: the header over the pages, or an inner page of page 0.
enum class Lugar { Cabecalho, Adicionais, Imposto, Tabela };

struct CampoProduto {
    // Key of the value in Produto and of the box in campos_. In lower case after an "e" it also
    // names the box, so PRECOVENDA gives eprecovenda. It is read as Latin-1 while the caption is
    // read as UTF-8, so keep it plain ASCII.
    const char* coluna;
    const char* rotulo;
    // Longest text the box accepts, in characters; it does not set the width on the screen.
    int largura;
    Tipo tipo;
    Lugar lugar;
    // Grid place counted in pairs of caption and box: pair n has its caption in grid column 2n and
    // its box in 2n+1. extensao is the number of pairs covered, so PRODUTO with 3 gets a box of
    // 3*2-1 = 5 grid columns, 1 to 5.
    int linha, coluna2, extensao;
    // A read-only box is filled by mostrar and skipped by lerCampos, so its text never travels
    // back into the row.
    bool somenteLeitura = false;
};

// A new entry is built, shown and read without further code, but its column must be new to campos_
// and its grid cell free. The constructor also places widgets by hand: header row 6 and the last
// pair of row 3, row 9 of the additional data, and on the tax page the first pair of row 1 and
// rows 8 to 13. The lists of kListas take cells as well.
constexpr CampoProduto kCampos[] = {
    {"CODIGO", "Código:", 6, Tipo::Texto, Lugar::Cabecalho, 0, 0, 1},
    {"CODBARRA", "Cód. Barras:", 13, Tipo::Texto, Lugar::Cabecalho, 0, 1, 1},
    {"DATA_CADASTRO", "Data Cad.:", 10, Tipo::Data, Lugar::Cabecalho, 0, 2, 1},
    {"PRODUTO", "Produto:", 120, Tipo::Texto, Lugar::Cabecalho, 1, 0, 3},
    {"UNIDADE", "Unidade:", 2, Tipo::Texto, Lugar::Cabecalho, 2, 0, 1},
    {"REFERENCIA", "Referência:", 30, Tipo::Texto, Lugar::Cabecalho, 2, 1, 1},
    {"TIPO", "Tipo:", 30, Tipo::Texto, Lugar::Cabecalho, 2, 2, 1},
    {"PRECOCUSTO", "Preço de Custo:", 20, Tipo::Dinheiro, Lugar::Cabecalho, 3, 0, 1},
    {"PRECOVENDA", "Preço de Venda:", 20, Tipo::Dinheiro, Lugar::Cabecalho, 3, 1, 1},
    {"ESTOQUE", "Estoque Inicial:", 20, Tipo::Numero, Lugar::Cabecalho, 4, 0, 1},
    {"ESTOQUEMINIMO", "Estoque Mínimo:", 20, Tipo::Numero, Lugar::Cabecalho, 4, 1, 1},
    {"CST", "CST:", 3, Tipo::Texto, Lugar::Cabecalho, 5, 0, 1},
    {"ALIQUOTA", "Alíquota ICMS:", 10, Tipo::Dinheiro, Lugar::Cabecalho, 5, 1, 1},
    {"CSOSN", "CSOSN:", 3, Tipo::Texto, Lugar::Cabecalho, 5, 2, 1},

    {"CODGRUPO", "Grupo:", 6, Tipo::Texto, Lugar::Adicionais, 0, 0, 1},
    {"CODSUBGRUPO", "Subgrupo:", 6, Tipo::Texto, Lugar::Adicionais, 0, 1, 1},
    {"CODFORNECEDOR", "Fornecedor:", 6, Tipo::Texto, Lugar::Adicionais, 1, 0, 1},
    {"CODMARCA", "Marca:", 6, Tipo::Texto, Lugar::Adicionais, 1, 1, 1},
    {"LOCALICAZAO", "Localização:", 50, Tipo::Texto, Lugar::Adicionais, 3, 0, 1},
    {"VALIDADE", "Validade (dias):", 20, Tipo::Texto, Lugar::Adicionais, 3, 1, 1},
    {"COMISSAO", "Comissão %:", 20, Tipo::Dinheiro, Lugar::Adicionais, 4, 0, 1},
    {"QTDE_EMBALAGEM", "Qtde. Embalagem:", 20, Tipo::Numero, Lugar::Adicionais, 4, 1, 1},
    {"PESO", "Peso Bruto:", 20, Tipo::Numero, Lugar::Adicionais, 5, 0, 1},
    {"PESO_LIQUIDO", "Peso Líquido:", 20, Tipo::Numero, Lugar::Adicionais, 5, 1, 1},
    {"DATA_REMARCACAO_VENDA", "Última Remarcação:", 10, Tipo::Data, Lugar::Adicionais, 6, 0, 1, true},
    {"PRECO_PROMOCAO", "Preço Promoção:", 20, Tipo::Dinheiro, Lugar::Adicionais, 6, 1, 1},
    {"DATA_PROMOCAO", "Promoção De:", 10, Tipo::Data, Lugar::Adicionais, 7, 0, 1},
    {"FIM_PROMOCAO", "Até:", 10, Tipo::Data, Lugar::Adicionais, 7, 1, 1},
    {"COMPOSICAO1", "Composição 1:", 30, Tipo::Texto, Lugar::Adicionais, 8, 0, 1},
    {"COMPOSICAO2", "Composição 2:", 30, Tipo::Texto, Lugar::Adicionais, 8, 1, 1},

    {"CLASSIFICACAO_FISCAL", "NCM:", 10, Tipo::Texto, Lugar::Imposto, 0, 0, 1},
    {"CEST", "CEST:", 10, Tipo::Texto, Lugar::Imposto, 0, 1, 1},
    {"MARGEM_AGREGADA", "MVA %:", 20, Tipo::Dinheiro, Lugar::Imposto, 2, 0, 1},
    {"REDUCAO", "Redução Base %:", 20, Tipo::Dinheiro, Lugar::Imposto, 2, 1, 1},
    {"IPI", "IPI %:", 20, Tipo::Dinheiro, Lugar::Imposto, 3, 0, 1},
    {"CODALIQUOTA", "Grupo ICMS:", 5, Tipo::Texto, Lugar::Imposto, 3, 1, 1},
    {"C_BENEF", "Cód. Benefício:", 8, Tipo::Texto, Lugar::Imposto, 6, 0, 1},
    {"FCP_PERCENT", "Fundo de Combate à Pobreza - % da UF:", 20, Tipo::Dinheiro, Lugar::Imposto, 6, 1, 1},
    {"COMB_COD_ANP", "Código ANP:", 12, Tipo::Texto, Lugar::Imposto, 7, 0, 1},
    {"COMB_DESC_ANP", "Descrição ANP:", 100, Tipo::Texto, Lugar::Imposto, 7, 1, 1},

    {"PRECOVENDA1", "Preço Varejo 1:", 20, Tipo::Dinheiro, Lugar::Tabela, 0, 0, 1},
    {"PRECOVENDA2", "Preço Varejo 2:", 20, Tipo::Dinheiro, Lugar::Tabela, 1, 0, 1},
    {"PRECOVENDA3", "Preço Varejo 3:", 20, Tipo::Dinheiro, Lugar::Tabela, 2, 0, 1},
    {"PRECOVENDA4", "Preço Varejo 4:", 20, Tipo::Dinheiro, Lugar::Tabela, 3, 0, 1},
    {"PRECOVENDA5", "Preço Varejo 5:", 20, Tipo::Dinheiro, Lugar::Tabela, 4, 0, 1},
    {"PRECOATACADO1", "Preço Atacado 1:", 20, Tipo::Dinheiro, Lugar::Tabela, 0, 1, 1},
    {"PRECOATACADO2", "Preço Atacado 2:", 20, Tipo::Dinheiro, Lugar::Tabela, 1, 1, 1},
    {"PRECOATACADO3", "Preço Atacado 3:", 20, Tipo::Dinheiro, Lugar::Tabela, 2, 1, 1},
    {"PRECOATACADO4", "Preço Atacado 4:", 20, Tipo::Dinheiro, Lugar::Tabela, 3, 1, 1},
    {"PRECOATACADO5", "Preço Atacado 5:", 20, Tipo::Dinheiro, Lugar::Tabela, 4, 1, 1},
};

// The six CFOPs, each typed and shown with its NATUREZA.
constexpr struct {
    // The box in campos_ and the label in lcfop are both filed under this name, which is how
    // mostrarCfop finds the two together.
    const char* coluna;
    const char* rotulo;
} kCfops[] = {
    {"IND_CFOP_VENDA_DENTRO", "CFOP Venda Dentro:"},     {"IND_CFOP_VENDA_FORA", "CFOP Venda Fora:"},
    {"IND_CFOP_DEVOLUCAO_DENTRO", "CFOP Devolução Dentro:"}, {"IND_CFOP_DEVOLUCAO_FORA", "CFOP Devolução Fora:"},
    {"IND_CFOP_GARANTIA_DENTRO", "CFOP Garantia Dentro:"}, {"IND_CFOP_GARANTIA_FORA", "CFOP Garantia Fora:"},
};

// Lists: the entry's text is stored, or its position (ORIGEM).
struct ListaProduto {
    const char* coluna;
    const char* rotulo;
    const char* itens;  // separated by '|'
    // True stores the position in the list as a number, false the entry's own text. With positions
    // the order of the entries is the stored code, so those of ORIGEM must run from 0 without a
    // gap. The flag also gives the list three grid columns instead of one.
    bool porIndice;
    Lugar lugar;
    int linha, coluna2;
};

constexpr ListaProduto kListas[] = {
    {"ORIGEM", "Origem:",
     "0 - Nacional|1 - Estrangeira - Importação direta|2 - Estrangeira - Adquirida no mercado interno|"
     "3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40%|"
     "4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam "
     "as legislações citadas nos Ajustes|"
     "5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%|"
     "6 - Estrangeira - Importação direta, sem similar nacional.|"
     "7 - Estrangeira - Adquirida no mercado interno, sem similar nacional.|8 - Nacional Conteudo Importacao Superior 70%",
     true, Lugar::Adicionais, 2, 0},
    {"SITUACAO_TRIBUTARIA", "Situação Tributária:", "T|I|N|F", false, Lugar::Imposto, 1, 1},
    {"PISCOFINS", "PIS/COFINS:", "S|N", false, Lugar::Imposto, 4, 0},
    {"INCIDENCIA_PISCOFINS", "Incidência PIS/COFINS:", "NENHUMA|MONOFÁSICA|SUBST.TRIBUTÁRIA|ALÍQUOTA 0|SUSPENSÃO", false,
     Lugar::Imposto, 4, 1},
    {"IAT", "IAT:", "T|A", false, Lugar::Imposto, 5, 0},
    {"IPPT", "IPPT:", "T|P", false, Lugar::Imposto, 5, 1},
    {"USA_TB_PC", "Usar Tabela de Preço?", "SIM|NAO", false, Lugar::Tabela, 5, 0},
};

// The code fields with a lookup: the table their code is checked in and the
// field the focus moves to once a code is found.
struct CodigoComLookup {
    const char* coluna;
    CampoCodigo campo;
    // Where focar() sends the user after a code is found, and also after the picker closes, with
    // or without a choice. The target may lie on another page: CSOSN in the header leads to
    // IND_CFOP_VENDA_DENTRO on the tax page.
    const char* proximo;
};

constexpr CodigoComLookup kCodigos[] = {
    {"CODGRUPO", CampoCodigo::Grupo, "CODSUBGRUPO"},
    {"CODSUBGRUPO", CampoCodigo::Subgrupo, "CODFORNECEDOR"},
    {"CODFORNECEDOR", CampoCodigo::Fornecedor, "CODMARCA"},
    {"CODMARCA", CampoCodigo::Marca, "ESTOQUEMINIMO"},
    {"CLASSIFICACAO_FISCAL", CampoCodigo::Ncm, "CEST"},
    {"CSOSN", CampoCodigo::Csosn, "IND_CFOP_VENDA_DENTRO"},
};

// Gives null for a column that is not in kCodigos. enterCodigo uses the result at once, so call it
// just with columns listed there, as the constructor does.
const CodigoComLookup* codigoComLookup(const QString& coluna) {
    for (const CodigoComLookup& k : kCodigos)
        if (coluna == QLatin1String(k.coluna))
            return &k;
    return nullptr;
}

// The side bar: caption, outer page, inner page.
constexpr struct {
    // The caption is also the button's key in lado, and the part before its first space names the
    // button: "13 - Inf. Adicionais" becomes lado13. mostrarPagina takes the two numbers and looks
    // at interna only when externa is 0.
    const char* rotulo;
    int externa, interna;
} kLado[] = {
    {"1 - Estoque", 0, 0},         {"2 - Calculo de Preço", 1, 0}, {"3 - Grade", 2, 0},
    {"4 - Seriais", 3, 0},         {"5 - Composição", 4, 0},       {"6 - Inf. Nutricionais", 5, 0},
    {"8 - Rentabilidade", 6, 0},   {"9 - Tabela de Preços", 0, 6}, {"10 - Inf. Estoque", 0, 0},
    {"11 - Entradas", 0, 1},       {"12 - Saídas", 0, 2},          {"13 - Inf. Adicionais", 0, 4},
    {"14 - Imposto", 0, 5},
};

// Inner page index -> tab of paginasEstoque (there is no inner page 3).
int abaInterna(int interna) {
    // Inner page numbers jump from 2 to 4, so from there on the tab is one less: page 5 is tab 4.
    // paginaInterna() goes the other way with its own table, and both depend on the order of the
    // addTab calls in montarPaginasEstoque. A number not listed gives the first tab.
    switch (interna) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 0;
    }
}

QString mostrarValor(const QVariant& v, Tipo t) {
    // A missing or null value becomes an empty text, and lerCampos turns an empty figure or date
    // into a null again, so a field nobody filled is not saved as zero.
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case Tipo::Dinheiro:
        return platform::formatarMascara(v.toDouble(), kValor);
    case Tipo::Numero:
        return platform::formatarMascara(v.toDouble(), kQtde);
    case Tipo::Data:
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

// Tells whether the CRT in the first row of c000004 is 1 or 2, the Simples Nacional codes. No row,
// another code or a database error gives false: the CSOSN box then stays disabled, but the screen
// still opens.
bool crtSimples(db::Conexao& conexao) {
    try {
        db::Consulta q(conexao, QStringLiteral("select first 1 CRT from c000004 order by CODIGO"));
        if (!q.proxima())
            return false;
        const QString crt = q.texto(QStringLiteral("CRT")).trimmed();
        return crt == QLatin1String("1") || crt == QLatin1String("2");
    } catch (const db::Erro&) {
        return false;
    }
}

// Asked anew for each product added, and handed to padroesProdutoNovo. A failed query counts as
// false, so the inclusion goes on with that default.
bool permiteCredito(db::Conexao& conexao) {
    try {
        db::Consulta q(conexao, QStringLiteral("select first 1 PERMITE_CREDITO from c000004 order by CODIGO"));
        return q.proxima() && q.inteiro(QStringLiteral("PERMITE_CREDITO")) == 1;
    } catch (const db::Erro&) {
        return false;
    }
}

// The barcode drawn as bars: EAN-13 when it is one, Code 128 otherwise;
// nothing for text neither takes.
QPixmap desenharCodigoBarras(const QString& codigo, const QSize& tamanho) {
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return {};
    platform::Barras b;
    try {
        // Thirteen characters alone do not make an EAN-13; the check digit has to hold too. A
        // 13-digit code with a wrong last digit is therefore drawn as Code 128.
        const bool ean = c.size() == 13 && conferirCodigoBarras(c) == ConferenciaBarra::Valida;
        b = platform::gerarBarras(ean ? platform::Simbologia::Ean13 : platform::Simbologia::Code128, c);
    } catch (const std::exception&) {
        return {};
    }
    // Guards the divisions below: a drawing without width or height has no scale.
    if (b.largura <= 0 || b.altura <= 0)
        return {};
    QPixmap p(tamanho);
    p.fill(Qt::white);
    QPainter pintor(&p);
    // Width and height are stretched independently so that the bars fill the target. In the 240 by
    // 50 label, a drawing 120 units wide is doubled across.
    pintor.scale(tamanho.width() / b.largura, tamanho.height() / b.altura);
    for (const QRectF& r : b.retangulos)
        pintor.fillRect(r, Qt::black);
    return p;
}

// Enter in one field runs a command of the screen's instead of moving on;
// installed after the screen's own filter, so it is asked first.
class TeclaEnter : public QObject {
public:
    // The field becomes the filter's parent and deletes it, so the pointer that new returns need
    // not be kept.
    TeclaEnter(QWidget* campo, std::function<bool()> comando) : QObject(campo), comando_(std::move(comando)) {
        campo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // True swallows the key, and the general Enter handling no longer sees it. A command that
        // returns false passes the key on as if this filter were not there.
        return (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && comando_();
    }

private:
    std::function<bool()> comando_;
};

}  // namespace

// FOTO can hold the picture itself or the path of a picture file. The bytes are first tried as an
// image; if they do not decode, they are read as UTF-8 text and that file is loaded. The result is
// empty when neither works, and callers take that as no picture.
QByteArray imagemDaFoto(const QVariant& foto) {
    if (!foto.isValid() || foto.isNull())
        return {};
    const QByteArray dados = foto.toByteArray();
    if (!QImage::fromData(dados).isNull())
        return dados;
    const QString caminho = QString::fromUtf8(dados).trimmed();
    // Picture data that cannot be decoded lands here too. The length limit keeps a long run of
    // such bytes from being tried as a file name.
    if (caminho.isEmpty() || caminho.size() > 260)
        return {};
    return fotoDeArquivo(caminho);
}

QByteArray fotoDeArquivo(const QString& arquivo) {
    QImage imagem(arquivo);
    if (imagem.isNull())
        return {};
    // Fits the picture into the 260 by 260 box of lfoto and keeps its proportions: 1040 by 520
    // becomes 260 by 130, and a smaller picture is enlarged in the same way. The result is PNG
    // whatever the file's own format.
    imagem = imagem.scaled(260, 260, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return png;
}

// A new product carries the whole of atual_, so defaults and copied columns without a field on the
// screen are saved as well. An edited one starts with just its code and picture, and aoGravar adds
// what the fields and pages give; other columns stay out of the row.
Produto linhaParaGravar(const Produto& atual, bool novo) {
    Produto p = novo ? atual : Produto{{QStringLiteral("CODIGO"), atual.value(QStringLiteral("CODIGO"))}};
    // An entry that is there but holds no picture is passed on as null, which is how a deleted
    // picture leaves the product. When the entry is absent, the column is not sent.
    if (const QVariant foto = atual.value(QStringLiteral("FOTO")); foto.isValid()) {
        const QByteArray imagem = imagemDaFoto(foto);
        p.insert(QStringLiteral("FOTO"), imagem.isEmpty() ? QVariant() : QVariant(imagem));
    }
    return p;
}

// The order of the steps matters. The side buttons come before adicionarPagina, which reveals
// them; the field panels before montarPaginasEstoque, which puts them in tabs; and all widgets
// before mover(), which fills them.
Tfrmproduto::Tfrmproduto(QWidget* pai) : core::TelaCadastro(QStringLiteral("000025"), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmproduto"));
    setWindowTitle(QStringLiteral("PRODUTOS | Ficha de Cadastro"));
    resize(1180, 690);
    auto* faixa = new QLabel(QStringLiteral("Controle de Estoque e Produtos"));
    faixa->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    corpo->addWidget(faixa);

    auto* geral = new QHBoxLayout;
    auto* ladoL = new QVBoxLayout;
    montarLado(ladoL);
    geral->addLayout(ladoL);
    auto* direita = new QVBoxLayout;
    geral->addLayout(direita, 1);
    corpo->addLayout(geral, 1);

    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    padicionais = new QWidget;
    padicionais->setObjectName(QStringLiteral("padicionais"));
    pimposto = new QWidget;
    pimposto->setObjectName(QStringLiteral("pimposto"));
    ptabela = new QWidget;
    ptabela->setObjectName(QStringLiteral("ptabela"));
    // Only a lookup for the constructor. Each layout belongs to the panel it was created with, so
    // nothing is lost when the hash goes.
    QHash<Lugar, QGridLayout*> grades{{Lugar::Cabecalho, new QGridLayout(pficha)},
                                      {Lugar::Adicionais, new QGridLayout(padicionais)},
                                      {Lugar::Imposto, new QGridLayout(pimposto)},
                                      {Lugar::Tabela, new QGridLayout(ptabela)}};
    for (const CampoProduto& k : kCampos) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("e") + QString::fromLatin1(k.coluna).toLower());
        e->setMaxLength(k.largura);
        e->setReadOnly(k.somenteLeitura);
        if (k.tipo == Tipo::Numero || k.tipo == Tipo::Dinheiro)
            core::campoNumerico(e);
        else if (k.tipo == Tipo::Data)
            core::campoData(e);  // the mask takes digits only: a name typed on goes nowhere
        campos_.insert(QString::fromLatin1(k.coluna), e);
        QGridLayout* g = grades.value(k.lugar);
        auto* rotulo = new QLabel(QString::fromUtf8(k.rotulo));
        if (qstrcmp(k.coluna, "CODMARCA") == 0)
            lmarca = rotulo;
        g->addWidget(rotulo, k.linha, k.coluna2 * 2);
        g->addWidget(e, k.linha, k.coluna2 * 2 + 1, 1, k.extensao * 2 - 1);
    }
    // the supermarket line keeps its re-marking code where the brand goes
    if (core::configInteiro(c_.Conexao, QStringLiteral("RAMO_ATIVIDADE")) == 2)
        lmarca->setText(QStringLiteral("Cód.Remarc.:"));
    // End of a lightning promotion. These widgets start hidden, promocaoRelampago shows them and
    // aplicarEstado hides them again on the return to browsing. aoGravar reads them only while
    // promocao_ is set.
    lfim_promo = new QLabel(QStringLiteral("Data Fim Promo:"));
    edata_promo = new QDateEdit;
    edata_promo->setObjectName(QStringLiteral("edata_promo"));
    edata_promo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edata_promo->setCalendarPopup(true);
    ehora_promo = new QTimeEdit;
    ehora_promo->setObjectName(QStringLiteral("ehora_promo"));
    ehora_promo->setDisplayFormat(QStringLiteral("HH:mm"));
    {
        auto* fim = new QHBoxLayout;
        fim->addWidget(edata_promo);
        fim->addWidget(ehora_promo);
        fim->addStretch();
        grades.value(Lugar::Cabecalho)->addWidget(lfim_promo, 6, 0);
        grades.value(Lugar::Cabecalho)->addLayout(fim, 6, 1, 1, 3);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lfim_promo, edata_promo, ehora_promo})
        w->hide();
    // Enter: date, time, then the sale price
    new paginas::AoEnter(edata_promo, [this] { ehora_promo->setFocus(); });
    new paginas::AoEnter(ehora_promo, [this] { campos_.value(QStringLiteral("PRECOVENDA"))->setFocus(); });
    for (const ListaProduto& k : kListas) {
        auto* c = new QComboBox;
        c->setObjectName(QStringLiteral("c") + QString::fromLatin1(k.coluna).toLower());
        c->addItems(QString::fromUtf8(k.itens).split(QLatin1Char('|')));
        // A combo box selects its first entry when items are added to it while empty. Going back
        // to -1 keeps that entry from passing for a choice.
        c->setCurrentIndex(-1);
        listas_.insert(QString::fromLatin1(k.coluna), c);
        QGridLayout* g = grades.value(k.lugar);
        g->addWidget(new QLabel(QString::fromUtf8(k.rotulo)), k.linha, k.coluna2 * 2);
        // the origin texts are long: that list takes the whole row
        g->addWidget(c, k.linha, k.coluna2 * 2 + 1, 1, k.porIndice ? 3 : 1);
    }
    listas_.value(QStringLiteral("ORIGEM"))->setMinimumContentsLength(30);
    // By its content the box would ask for the width of its longest entry and widen the page. With
    // this policy it asks for about 30 characters.
    listas_.value(QStringLiteral("ORIGEM"))->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    listas_.value(QStringLiteral("SITUACAO_TRIBUTARIA"))
        ->setToolTip(QStringLiteral("T=Tributado, I=Isento, N=Não Tributado, F=Substituição Tributaria"));
    cinativo = new QCheckBox(QStringLiteral("Inativo"));
    grades.value(Lugar::Cabecalho)->addWidget(cinativo, 3, 5);
    bcalcular_lucro = new QPushButton(QStringLiteral("CALCULAR LUCRO"));
    bcalcular_lucro->setObjectName(QStringLiteral("bcalcular_lucro"));
    bcalcular_lucro->setAutoDefault(false);
    grades.value(Lugar::Cabecalho)->addWidget(bcalcular_lucro, 3, 4);
    connect(bcalcular_lucro, &QPushButton::clicked, this, [this] { mostrarPagina(1, 0); });
    campos_.value(QStringLiteral("CODIGO"))->setReadOnly(true);
    direita->addWidget(pficha);

    // additional data: the application text under the fields
    eaplicacao = new QPlainTextEdit;
    eaplicacao->setObjectName(QStringLiteral("eaplicacao"));
    eaplicacao->setMaximumHeight(60);
    grades.value(Lugar::Adicionais)->addWidget(new QLabel(QStringLiteral("Aplicação:")), 9, 0);
    grades.value(Lugar::Adicionais)->addWidget(eaplicacao, 9, 1, 1, 3);
    grades.value(Lugar::Adicionais)->setRowStretch(10, 1);
    // the composition texts only where the settings show them
    const bool composicao = core::configInteiro(c_.Conexao, QStringLiteral("IND_MOSTRA_COMPOSICAO")) == 1;
    // Hidden boxes stay in campos_, so mostrar and lerCampos go on carrying both texts and a save
    // does not lose them.
    for (const char* col : {"COMPOSICAO1", "COMPOSICAO2"}) {
        QLineEdit* e = campos_.value(QString::fromLatin1(col));
        e->setVisible(composicao);
        // The captions were not kept, so they are fetched from the grid. Character 10 of the name
        // is the digit: '1' means grid column 0 and '2' column 2. The row 8 is the one kCampos
        // gives these two entries, so moving them there means changing it here.
        if (QWidget* r = grades.value(Lugar::Adicionais)->itemAtPosition(8, col[10] == '1' ? 0 : 2)->widget())
            r->setVisible(composicao);
    }
    // This setting and the tax regime are read once and kept for aoMudarPaginaExterna and
    // aplicarEstado. A change made elsewhere takes effect when the screen is next created.
    usaRentabilidade_ = core::configInteiro(c_.Conexao, QStringLiteral("USA_RENTABILIDADE")) != 0;
    crtSimples_ = crtSimples(c_.Conexao);

    // the tax page: the CST once more, then the six CFOPs with their natures
    QGridLayout* gi = grades.value(Lugar::Imposto);
    ecst_imposto = new QLineEdit;
    ecst_imposto->setObjectName(QStringLiteral("ecst_imposto"));
    ecst_imposto->setMaxLength(3);
    gi->addWidget(new QLabel(QStringLiteral("CST:")), 1, 0);
    gi->addWidget(ecst_imposto, 1, 1);
    QLineEdit* ecst = campos_.value(QStringLiteral("CST"));
    for (QLineEdit* e : {ecst, ecst_imposto})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // The two CST boxes mirror each other, and the comparison ends the echo: typing in one sets
    // the other, whose own signal finds the texts equal and stops. It also keeps the caret in
    // place in the box being typed in, as setText would move it to the end.
    connect(ecst, &QLineEdit::textChanged, ecst_imposto, [this](const QString& t) {
        if (ecst_imposto->text() != t)
            ecst_imposto->setText(t);
    });
    connect(ecst_imposto, &QLineEdit::textChanged, ecst, [ecst](const QString& t) {
        if (ecst->text() != t)
            ecst->setText(t);
    });
    // The fields from the tables end at row 7 of this page. The six CFOPs take rows 8 to 13, and
    // the stretch goes to row 14.
    int linha = 8;
    for (const auto& k : kCfops) {
        const QString coluna = QString::fromLatin1(k.coluna);
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("e") + coluna.toLower());
        e->setMaxLength(6);
        campos_.insert(coluna, e);
        auto* d = new QLabel;
        d->setObjectName(QStringLiteral("l") + coluna.toLower());
        lcfop.insert(coluna, d);
        gi->addWidget(new QLabel(QString::fromUtf8(k.rotulo)), linha, 0);
        gi->addWidget(e, linha, 1);
        gi->addWidget(d, linha, 2, 1, 2);
        ++linha;
    }
    gi->setRowStretch(linha, 1);
    grades.value(Lugar::Tabela)->setRowStretch(6, 1);
    grades.value(Lugar::Tabela)->setColumnStretch(4, 1);

    // the code fields' buttons: the group, subgroup, supplier and brand ones
    // take the picker's row however it closed
    const auto botaoLista = [this](const char* coluna, std::function<void()> abrir) {
        QLineEdit* e = campos_.value(QString::fromLatin1(coluna));
        QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("b") + QString::fromLatin1(coluna).toLower());
        connect(a, &QAction::triggered, this, [this, abrir = std::move(abrir)] {
            // alterar() does not have to lead to editing, as aoAlterar refuses when no product is
            // shown. The state is therefore asked again before the picker opens.
            if (!editando())
                alterar();
            if (editando())
                abrir();
        });
    };
    // the screen's own Enter rules are installed after its filter, so they come first
    for (QWidget* w : {pficha, padicionais, pimposto, ptabela})
        prepararCampos(w);
    for (const CodigoComLookup& k : kCodigos)
        botaoLista(k.coluna, [this, coluna = QString::fromLatin1(k.coluna)] { lookupCodigo(coluna); });
    botaoLista("CODALIQUOTA", [this] {
        fiscal::Tfrmloc_aliquota l(this);
        l.exec();
        if (const std::optional<QVariantMap> a = l.escolhido())
            campos_.value(QStringLiteral("CODALIQUOTA"))->setText(a->value(QStringLiteral("CODIGO")).toString());
    });
    for (const CodigoComLookup& k : kCodigos) {
        const QString coluna = QString::fromLatin1(k.coluna);
        // While browsing, the key is left to the usual handling. While editing it is swallowed,
        // because enterCodigo places the focus itself.
        new TeclaEnter(campos_.value(coluna), [this, coluna] {
            if (!editando())
                return false;
            enterCodigo(coluna);
            return true;
        });
    }
    for (QLineEdit* e : {ecst, ecst_imposto})
        new TeclaEnter(e, [this, e] {
            if (!editando())
                return false;
            enterCst(e);
            return true;
        });
    // Enter in the ICMS rate goes to the CSOSN on the first page
    new TeclaEnter(campos_.value(QStringLiteral("ALIQUOTA")), [this] {
        if (!campos_.value(QStringLiteral("CSOSN"))->isEnabled())
            return false;
        mostrarPagina(0, 0);
        campos_.value(QStringLiteral("CSOSN"))->setFocus();
        return true;
    });
    // Enter in the MVA skips the CSOSN when it is disabled
    new TeclaEnter(campos_.value(QStringLiteral("MARGEM_AGREGADA")), [this] {
        // With the CSOSN enabled, Enter takes its usual way. Otherwise focar() is needed rather
        // than setFocus(), as the application text lies on the additional data page.
        if (campos_.value(QStringLiteral("CSOSN"))->isEnabled())
            return false;
        focar(eaplicacao);
        return true;
    });
    new TeclaEnter(campos_.value(QStringLiteral("IND_CFOP_VENDA_DENTRO")), [this] {
        mostrarCfop(QStringLiteral("IND_CFOP_VENDA_DENTRO"));
        bgravar->setFocus();
        return true;
    });
    // Enter follows the product's fields rather than the header's rows: the
    // name after the barcode, the registration date after the unit
    ordemPropria({campos_.value(QStringLiteral("CODBARRA")), campos_.value(QStringLiteral("PRODUTO")),
                  campos_.value(QStringLiteral("UNIDADE")), campos_.value(QStringLiteral("DATA_CADASTRO")),
                  campos_.value(QStringLiteral("REFERENCIA"))});
    // the price table: wholesale 1 to 5, then retail 1 to 5, and round again
    {
        QStringList ordem;
        for (int i = 1; i <= 5; ++i)
            ordem << QStringLiteral("PRECOATACADO%1").arg(i);
        for (int i = 1; i <= 5; ++i)
            ordem << QStringLiteral("PRECOVENDA%1").arg(i);
        QList<QWidget*> campos;
        for (const QString& coluna : std::as_const(ordem))
            campos << campos_.value(coluna);
        ordemPropria(campos);
        new TeclaEnter(campos_.value(QStringLiteral("PRECOVENDA5")), [this] {
            campos_.value(QStringLiteral("PRECOATACADO1"))->setFocus();
            return true;
        });
    }

    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    montarPaginasEstoque();
    direita->addWidget(paginas, 1);
    // Both signals are connected after the inner tabs are in place. The first tab added to a tab
    // widget becomes current at once, and its signal would ask for a product before the list has
    // been read.
    connect(paginas, &QTabWidget::currentChanged, this, [this] { aoMudarPaginaExterna(); });
    connect(paginasEstoque, &QTabWidget::currentChanged, this, [this] { carregarPaginaAtual(); });
    adicionarPagina(2, QStringLiteral("Grade"), new PaginaGrade);
    adicionarPagina(3, QStringLiteral("Seriais"), new PaginaSerial);
    adicionarPagina(5, QStringLiteral("Inf.Nutricionais"), new PaginaNutricional);
    adicionarPagina(6, QStringLiteral("Rentabilidade"), new PaginaRentabilidade);

    bmenu = new QPushButton(QStringLiteral("Menu"));
    bmenu->setObjectName(QStringLiteral("bitbtn5"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    bprimeiro = new QPushButton(QStringLiteral("<<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">>"));
    for (QPushButton* b : {brelatorios, bmenu, bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->addWidget(b);
    connect(brelatorios, &QPushButton::clicked, this, [this] { abrirTela(QStringLiteral("Tfrmlista_produto2")); });
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    // No test for the ends of the list is needed here, since mover() brings the position into
    // range.
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });
    montarMenu();
    connect(bmenu, &QPushButton::clicked, this, [this] { menuTabelas->exec(bmenu->mapToGlobal(QPoint(0, bmenu->height()))); });

    adicionarPagina(1, QStringLiteral("Cálculo Preço"), new PaginaCalculoPreco);
    adicionarPagina(4, QStringLiteral("Composição"), new PaginaComposicao);

    definirExclusao(QStringLiteral("Excluir PRODUTO"), 4);

    // expired lightning-promotion copies go before anything is shown
    try {
        // A failure is reported and the screen opens all the same.
        limparPromocoesRelampago(c_.Conexao, QDateTime::currentDateTime());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    // Mode 1 opens the screen for a single product: the list holds just that code, so the moving
    // buttons stay on it, and editing starts at the end of the constructor. aoGravar and
    // aoCancelar set the mode back to 0 and close the screen.
    if (m.vproduto_modo == 1) {
        codigos_ = {m.vproduto_codigo};
        mover(0);
    } else {
        recarregarLista();
        mover(0);
    }
    // The browsing state comes before alterar() below; applied after it, this call would lock the
    // fields of an edit that had just begun.
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Produto"));
    if (m.vproduto_modo == 1)
        alterar();
}

void Tfrmproduto::montarLado(QVBoxLayout* l) {
    for (const auto& k : kLado) {
        const QString rotulo = QString::fromUtf8(k.rotulo);
        auto* b = new QPushButton(rotulo);
        b->setObjectName(QStringLiteral("lado%1").arg(rotulo.section(QLatin1Char(' '), 0, 0)));
        b->setFlat(true);
        b->setAutoDefault(false);
        // A click does not take the focus, so a header field being typed in keeps it while the
        // page below changes.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
        // the pages with rows of their own show up as they are added
        b->setVisible(k.externa == 0);
        lado.insert(rotulo, b);
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, e = k.externa, i = k.interna] { mostrarPagina(e, i); });
    }
    l->addStretch();
}

void Tfrmproduto::montarPaginasEstoque() {
    paginasEstoque = new QTabWidget;
    paginasEstoque->setObjectName(QStringLiteral("paginasEstoque"));
    paginas->addTab(paginasEstoque, QStringLiteral("Estoque"));

    auto* posicao = new QWidget;
    auto* hp = new QHBoxLayout(posicao);
    auto* estoque = new QGroupBox(QStringLiteral("Estoque"));
    auto* ge = new QGridLayout(estoque);
    const auto linha = [ge](const QString& rotulo, QLabel*& l) {
        l = new QLabel;
        l->setAlignment(Qt::AlignRight);
        // rowCount() gives the next free row at the time of the call, so the order of the calls
        // below is the order on the screen. An empty grid already reports 1, so the first line
        // lands in row 1.
        const int n = ge->rowCount();
        ge->addWidget(new QLabel(rotulo), n, 0);
        ge->addWidget(l, n, 1);
    };
    linha(QStringLiteral("Estoque Inicial:"), lestoque_inicial);
    linha(QStringLiteral("Entradas:"), lentradas);
    linha(QStringLiteral("Saídas:"), lsaidas);
    linha(QStringLiteral("Estoque Atual:"), lestoque_atual);
    ge->setRowStretch(ge->rowCount(), 1);
    auto* informacoes = new QGroupBox(QStringLiteral("Informações"));
    auto* gi = new QGridLayout(informacoes);
    const auto info = [gi](const QString& rotulo, QLabel*& l) {
        l = new QLabel;
        const int n = gi->rowCount();
        gi->addWidget(new QLabel(rotulo), n, 0);
        gi->addWidget(l, n, 1);
    };
    info(QStringLiteral("Última Compra - Data:"), lultima_entrada);
    info(QStringLiteral("N.Fiscal:"), lnota);
    info(QStringLiteral("Última Venda"), lultima_saida);
    info(QStringLiteral("CST:"), lcst_descricao);
    lcst_descricao->setWordWrap(true);
    lcodigo_barras = new QLabel;
    lcodigo_barras->setObjectName(QStringLiteral("lcodigo_barras"));
    lcodigo_barras->setFixedSize(240, 50);
    gi->addWidget(lcodigo_barras, gi->rowCount(), 0, 1, 2);
    gi->setRowStretch(gi->rowCount(), 1);
    auto* colunaEsq = new QVBoxLayout;
    colunaEsq->addWidget(estoque);
    colunaEsq->addWidget(informacoes);
    hp->addLayout(colunaEsq, 1);
    auto* foto = new QGroupBox(QStringLiteral("Foto"));
    auto* gf = new QVBoxLayout(foto);
    lfoto = new QLabel;
    lfoto->setObjectName(QStringLiteral("lfoto"));
    lfoto->setFixedSize(260, 260);
    lfoto->setAlignment(Qt::AlignCenter);
    lfoto->setFrameShape(QFrame::StyledPanel);
    gf->addWidget(lfoto);
    binserir_foto = new QPushButton(QStringLiteral("Inserir através de um arquivo"));
    bexcluir_foto = new QPushButton(QStringLiteral("Excluir"));
    binserir_foto->setObjectName(QStringLiteral("binserir_foto"));
    bexcluir_foto->setObjectName(QStringLiteral("bexcluir_foto"));
    auto* bf = new QHBoxLayout;
    bf->addWidget(binserir_foto);
    bf->addWidget(bexcluir_foto);
    gf->addLayout(bf);
    hp->addWidget(foto);
    connect(binserir_foto, &QPushButton::clicked, this, [this] {
        // the dialog opens in the workstation's picture folder (com.ini img-001)
        const QString pasta = core::frmmodulo().config.vpasta_img_produto;
        if (const auto f = core::dialogos().escolherArquivo(QStringLiteral("Foto do Produto"),
                                                            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"),
                                                            false, pasta))
            inserirFoto(*f);
    });
    // clears the picture shown; the stored one goes only with a save
    connect(bexcluir_foto, &QPushButton::clicked, this, [this] {
        if (!editando())
            alterar();
        if (editando()) {
            // An empty value is put in instead of removing the key. linhaParaGravar turns it into
            // a null for the save, whereas without the key the column would not be sent and the
            // stored picture would stay.
            atual_.insert(QStringLiteral("FOTO"), QVariant(QByteArray()));
            mostrarFoto();
        }
    });

    lentradas_lista = new ListaMovimentosProduto(c_.Conexao, false);
    lsaidas_lista = new ListaMovimentosProduto(c_.Conexao, true);
    // abaInterna and paginaInterna count on this order of tabs. One inserted in between shifts
    // both, so all three places change together.
    paginasEstoque->addTab(posicao, QStringLiteral("Posição do Estoque / Informações"));
    paginasEstoque->addTab(lentradas_lista, QStringLiteral("Entradas"));
    paginasEstoque->addTab(lsaidas_lista, QStringLiteral("Saídas"));
    paginasEstoque->addTab(padicionais, QStringLiteral("Inf. Adicionais"));
    paginasEstoque->addTab(pimposto, QStringLiteral("Imposto"));
    paginasEstoque->addTab(ptabela, QStringLiteral("Tabela de Preços"));
}

void Tfrmproduto::mostrarPagina(int externa, int interna) {
    // Outer page 0 is the fixed stock tab with its inner tabs. Other numbers are looked up in
    // paginas_, and one with no page added is ignored.
    if (externa == 0) {
        paginas->setCurrentIndex(0);
        paginasEstoque->setCurrentIndex(abaInterna(interna));
    } else if (PaginaProduto* p = paginas_.value(externa)) {
        paginas->setCurrentWidget(p);
    }
}

int Tfrmproduto::paginaExterna() const {
    auto* p = qobject_cast<PaginaProduto*>(paginas->currentWidget());
    // The stock tab is not a PaginaProduto, so the cast gives null there and the answer is 0.
    return p ? paginas_.key(p, 0) : 0;
}

int Tfrmproduto::paginaInterna() const {
    // The index is the tab and the value its inner page: tab 3 gives 4.
    static const int kPartes[] = {0, 1, 2, 4, 5, 6};
    const int aba = paginasEstoque->currentIndex();
    return aba >= 0 && aba < 6 ? kPartes[aba] : 0;
}

void Tfrmproduto::aoMudarPaginaExterna() {
    // without the profitability setting that page is never shown
    if (!usaRentabilidade_ && paginaExterna() == 6) {
        // Changing the tab fires currentChanged, and that second call does the loading. The return
        // keeps the page from being loaded twice.
        paginas->setCurrentIndex(0);
        return;
    }
    carregarPaginaAtual();
}

void Tfrmproduto::montarMenu() {
    menuTabelas = new QMenu(this);
    const auto entrada = [this](const QString& texto, std::function<void()> f) {
        QAction* a = menuTabelas->addAction(texto);
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    entrada(QStringLiteral("Industrialização"), [this] { Tfrmindustrializacao(this).exec(); });
    entrada(QStringLiteral("Inventário"), [this] { abrirTela(QStringLiteral("TfrmInventario")); });
    entrada(QStringLiteral("Promoção Relâmpago"), [this] { promocaoRelampago(); });
    entrada(QStringLiteral("Movimentar Estoque"), [this] {
        if (codigoAtual().isEmpty() || editando())
            return;
        Tfrmproduto_movimentar t(c_.Conexao, c_.econexao2, this);
        // Without a stock row the dialog starts from 0. The inner braces end the query before the
        // dialog opens.
        double estoque = 0;
        {
            db::Consulta q(c_.Conexao, QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = :C"));
            q.param(QStringLiteral("C"), codigoAtual());
            if (q.proxima())
                estoque = q.real(QStringLiteral("ESTOQUE_ATUAL"));
        }
        t.preencher(codigoAtual(), atual_.value(QStringLiteral("PRODUTO")).toString(),
                    atual_.value(QStringLiteral("UNIDADE")).toString(), estoque,
                    core::Moeda::deDouble(atual_.value(QStringLiteral("PRECOVENDA")).toDouble()));
        t.exec();
        // A movement can change the stock, so the figures and the page in front are read again.
        // atual_ stays as it was, since the product's own row is not read here.
        mostrarEstoque();
        carregarPaginaAtual();
    });
    // the outside NF-e emitter's product file
    entrada(QStringLiteral("NFe - Exportar Produto Selecionado"), [this] {
        if (!codigoAtual().isEmpty() && !editando())
            fiscal::exportarProdutosDaTela(codigoAtual());
    });
    entrada(QStringLiteral("NFe - Exportar todos os Produtos"), [this] {
        if (!editando())
            fiscal::exportarProdutosDaTela(std::nullopt);
    });
    entrada(QStringLiteral("Consulta Serial"), [this] { TfrmProduto_consultaserial(c_.Conexao, this).exec(); });
    entrada(QStringLiteral("Serviços"), [this] { abrirTela(QStringLiteral("Tfrmservico")); });
    entrada(QStringLiteral("Grupo / Subgrupo"), [this] { Tfrmgrupo(this).exec(); });
    entrada(QStringLiteral("Fornecedor"), [this] { abrirTela(QStringLiteral("Tfrmfornecedor")); });
    entrada(QStringLiteral("Marca / Fabricante / Laboratório"), [this] { Tfrmmarca(this).exec(); });
    entrada(QStringLiteral("Receitas"), [this] { Tfrmreceita(this).exec(); });
    entrada(QStringLiteral("Natureza de Operação - CFOP"), [this] { fiscal::Tfrmcfop(this).exec(); });
    entrada(QStringLiteral("Exportar para arquivo"), [] { abrirTela(QStringLiteral("Tfrmproduto_exportar")); });
    entrada(QStringLiteral("Importar de Arquivo"), [this] {
        if (editando() || !liberarSupervisor(QStringLiteral("Atualizar Produtos"), 4))
            return;
        abrirTela(QStringLiteral("Tfrmproduto_importar"));
        // An import can bring in products, so the list itself is read again and not just the row
        // on show.
        irPara(codigoAtual());
    });
    entrada(QStringLiteral("Totalizar estoque"), [this] { totalizarEstoque(); });
    entrada(QStringLiteral("Balancear Estoque"), [this] {
        if (editando())
            return;
        Tfrmproduto_balanco(c_.Conexao, this).exec();
        mover(posicao_);
    });
    entrada(QStringLiteral("Atualização de Preços"), [this] { Tfrmproduto_atualizapreco(c_.Conexao, this).exec(); });
    entrada(QStringLiteral("Atualizar Preços de Vendas Remarcados"), [this] {
        if (!editando() && atualizarPrecosRemarcadosTela(this, c_.Conexao))
            irPara(codigoAtual());
    });
}

void Tfrmproduto::totalizarEstoque() {
    // The qualified name reaches the free function; without produtos:: it would mean this method.
    const TotaisEstoque t = produtos::totalizarEstoque(c_.Conexao);
    Tfrmproduto_total(t.custo, t.venda, this).exec();
}

// A widget on a hidden tab cannot hold the focus, so its tab comes forward first. A field in none
// of the three panels, such as one in the header, just gets the focus.
void Tfrmproduto::focar(QWidget* campo) {
    // a field on an inner page hidden now brings its page to the front
    if (padicionais->isAncestorOf(campo))
        mostrarPagina(0, 4);
    else if (pimposto->isAncestorOf(campo))
        mostrarPagina(0, 5);
    else if (ptabela->isAncestorOf(campo))
        mostrarPagina(0, 6);
    campo->setFocus();
}

// Opens the picker that fits the column and puts the CODIGO of its row in the box. The NCM picker
// differs: its row has NCM and CEST instead, so that branch fills both boxes itself and leaves
// linha empty. Whatever the outcome, the focus moves on to the next field.
void Tfrmproduto::lookupCodigo(const QString& coluna) {
    QLineEdit* e = campos_.value(coluna);
    const CodigoComLookup* k = codigoComLookup(coluna);
    std::optional<QVariantMap> linha;
    if (coluna == QLatin1String("CODGRUPO")) {
        Tfrmloc_grupo l(this);
        l.exec();
        linha = l.escolhido();
    } else if (coluna == QLatin1String("CODSUBGRUPO")) {
        // the subgroups of the product's group
        Tfrmloc_subgrupo l(campos_.value(QStringLiteral("CODGRUPO"))->text().trimmed(), this);
        l.exec();
        linha = l.escolhido();
    } else if (coluna == QLatin1String("CODFORNECEDOR")) {
        cadastros::TfrmLoc_fornecedor l(this);
        l.exec();
        linha = l.escolhido();
    } else if (coluna == QLatin1String("CODMARCA")) {
        Tfrmloc_marca l(this);
        l.exec();
        linha = l.escolhido();
    } else if (coluna == QLatin1String("CSOSN")) {
        core::Tfrmmodulo& m = core::frmmodulo();
        m.vsql_localizar.clear();
        fiscal::Tfrmxloc_csosn l(this);
        l.exec();
        linha = l.escolhido();
    } else {
        // the NCM table gives the code and its CEST
        fiscal::TfrmNcm l(this);
        l.exec();
        if (const std::optional<QVariantMap> n = l.escolhido()) {
            e->setText(n->value(QStringLiteral("NCM")).toString());
            campos_.value(QStringLiteral("CEST"))->setText(n->value(QStringLiteral("CEST")).toString());
        }
    }
    if (linha)
        e->setText(linha->value(QStringLiteral("CODIGO")).toString());
    if (k)
        focar(campos_.value(QString::fromLatin1(k->proximo)));
}

void Tfrmproduto::enterCodigo(const QString& coluna) {
    const CodigoComLookup* k = codigoComLookup(coluna);
    QLineEdit* e = campos_.value(coluna);
    // The width depends on the kind of code, and the box shows the code in its padded form. With a
    // width of 6, "000000" counts as no code and opens the picker instead of being searched for.
    const int largura = larguraCodigo(k->campo);
    const QString codigo = core::zerarcodigo(e->text().trimmed(), largura);
    e->setText(codigo);
    if (codigo == QString(largura, QLatin1Char('0'))) {
        lookupCodigo(coluna);
        return;
    }
    // The group in the box goes along so that a subgroup can be checked within its group. The call
    // is the same for the other codes.
    const QString grupo = campos_.value(QStringLiteral("CODGRUPO"))->text().trimmed();
    if (!codigoCadastrado(c_.Conexao, k->campo, codigo, grupo)) {
        core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        core::dialogos().erro(QStringLiteral("Atenção"), mensagemCodigoAusente(k->campo));
        // The rejected code stays in the box to be corrected.
        e->setFocus();
        return;
    }
    focar(campos_.value(QString::fromLatin1(k->proximo)));
}

// If the picker is closed without a choice, the code and the description label stay as they were,
// and the focus still moves on to the ICMS rate. sairCst is called here directly so that the tax
// situation follows the code at once.
void Tfrmproduto::enterCst(QLineEdit* campo) {
    const QString cst = campo->text().trimmed();
    std::optional<QString> descricao = cst.isEmpty() ? std::nullopt : descricaoCst(c_.Conexao, cst);
    // an empty or unknown code opens the lookup; its choice is stored
    if (!descricao && fiscal::localizarCst(this)) {
        // localizarCst leaves its choice in vretorno1. Setting one box passes the code to the
        // other CST box through textChanged.
        campo->setText(core::frmmodulo().vretorno1);
        descricao = descricaoCst(c_.Conexao, core::frmmodulo().vretorno1);
    }
    if (descricao)
        lcst_descricao->setText(campo->text().trimmed() + QStringLiteral(" - ") + *descricao);
    sairCst(campo);
    campos_.value(QStringLiteral("ALIQUOTA"))->setFocus();
}

void Tfrmproduto::sairCst(QLineEdit* campo) {
    // The list is not editable, so setCurrentText selects a matching entry and does nothing when
    // there is none. A result other than T, I, N or F leaves the list as it stands.
    if (QComboBox* s = listas_.value(QStringLiteral("SITUACAO_TRIBUTARIA")))
        s->setCurrentText(situacaoTributaria(campo->text()));
}

// Only informs: an empty code clears the label and an unknown one is named there as such, but
// neither holds the user back.
void Tfrmproduto::mostrarCfop(const QString& coluna) {
    QLabel* d = lcfop.value(coluna);
    const QString cfop = campos_.value(coluna)->text().trimmed();
    if (!d)
        return;
    if (cfop.isEmpty()) {
        d->clear();
        return;
    }
    const std::optional<QString> natureza = naturezaCfop(c_.Conexao, cfop);
    d->setText(natureza ? *natureza : QStringLiteral("CFOP não cadastrado"));
}

void Tfrmproduto::recarregarLista() {
    // Only the codes are kept, in name order, and the moving buttons follow that order. mover()
    // reads the row itself when it is shown. A position is good until the next reload, which may
    // shift it.
    codigos_.clear();
    db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO from c000025 order by PRODUTO"));
    while (q.proxima())
        codigos_ << q.texto(QStringLiteral("CODIGO"));
}

void Tfrmproduto::irPara(const QString& codigo) {
    recarregarLista();
    // indexOf gives -1 for a code that is not in the list; this becomes 0, so the first product is
    // shown instead.
    mover(std::max(0, static_cast<int>(codigos_.indexOf(codigo))));
}

void Tfrmproduto::mover(int posicao) {
    // -1 stands for an empty list. Any other request is brought into range: with 5 products, 5
    // becomes 4 and -1 becomes 0.
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    atual_.clear();
    if (posicao_ >= 0) {
        db::Consulta q(c_.Conexao, QStringLiteral("select * from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigos_.at(posicao_));
        // The whole row is kept, with trimmed upper-case names, because the screen looks columns
        // up that way. If the product was deleted in the meantime, atual_ stays empty and the
        // fields are shown blank.
        if (q.proxima())
            for (int i = 0; i < q.colunas(); ++i)
                atual_.insert(q.nomeColuna(i).trimmed().toUpper(), q.valor(i));
    }
    // lido_ stays as the row was read, while atual_ may take a new picture or be replaced during
    // editing. aoGravar hands lido_ to gravarProduto as the state the edit began from.
    lido_ = atual_;
    mostrar(atual_);
    mostrarEstoque();
    carregarPaginaAtual();
}

void Tfrmproduto::adicionarPagina(int indice, const QString& titulo, PaginaProduto* pagina) {
    pagina->setObjectName(pagina->objectName().isEmpty() ? QStringLiteral("pagina%1").arg(indice) : pagina->objectName());
    // Through this hook a page can start an edit without knowing the screen. It must look at the
    // result, as the edit may not have begun.
    pagina->garantirEdicao = [this] {
        if (!editando())
            alterar();
        return editando();
    };
    pagina->produtoAtual = [this] {
        Produto p = atual_;
        try {
            // The page sees the product as typed so far. An unreadable field makes lerCampos throw
            // before anything is merged, so in that case the page gets atual_ alone.
            const Produto digitado = lerCampos();
            for (auto it = digitado.cbegin(); it != digitado.cend(); ++it)
                p.insert(it.key(), it.value());
        } catch (const core::Erro&) {
            // a field that does not read yet keeps the value as read
        }
        return p;
    };
    // a page given again for an index takes the place of the one there
    if (PaginaProduto* anterior = paginas_.take(indice)) {
        // removeTab takes the page out without deleting it, hence the separate deletion.
        // deleteLater waits for the event loop, so an event of the old page that is still running
        // can finish.
        paginas->removeTab(paginas->indexOf(anterior));
        anterior->deleteLater();
    }
    paginas_.insert(indice, pagina);
    // tabs stay in the order of their index whatever order they come in
    const int posicao = static_cast<int>(std::distance(paginas_.begin(), paginas_.find(indice))) + 1;
    // The stock tab holds position 0, hence the plus one above. When page 4 joins pages 1, 2, 3, 5
    // and 6, three keys lie before it and it becomes tab 4.
    paginas->insertTab(posicao, pagina, titulo);
    // aplicarEstado reaches only the pages present at a change of state, so a page added later is
    // told the current state here.
    pagina->editar(editando());
    for (const auto& k : kLado)
        if (k.externa == indice)
            lado.value(QString::fromUtf8(k.rotulo))->show();
}

void Tfrmproduto::carregarPaginaAtual() {
    // Only the page in front is loaded, once more each time it comes to the front or the product
    // is read again.
    if (auto* p = qobject_cast<PaginaProduto*>(paginas->currentWidget())) {
        p->carregar(atual_);
    } else {
        switch (paginaInterna()) {
        case 0:
            mostrarEstoque();
            break;
        case 1:
            lentradas_lista->definirProduto(codigoAtual());
            lentradas_lista->filtrar();
            break;
        case 2:
            lsaidas_lista->definirProduto(codigoAtual());
            lsaidas_lista->filtrar();
            break;
        default:
            break;
        }
    }
    mostrarFoto();
}

// Called after a save and on cancelling, both times before the product is read again, so that the
// pages give up what they held pending and then load afresh.
void Tfrmproduto::descartarPaginas() {
    for (PaginaProduto* p : std::as_const(paginas_))
        p->descartar();
}

// Fills the widgets from p, but the picture comes from atual_. Set atual_ first, as mover,
// aoIncluir and promocaoRelampago do. lerCampos also relies on both being the same product.
void Tfrmproduto::mostrar(const Produto& p) {
    mostrados_.clear();
    for (const CampoProduto& k : kCampos) {
        const QString coluna = QString::fromLatin1(k.coluna);
        const QString texto = mostrarValor(p.value(coluna), k.tipo);
        campos_.value(coluna)->setText(texto);
        // The text put in each figure and date box is remembered, so that lerCampos can tell an
        // untouched box from a changed one. The map is emptied at each showing, or the texts of
        // the product before would be compared.
        if (k.tipo != Tipo::Texto)
            mostrados_.insert(coluna, texto);
    }
    for (const auto& k : kCfops) {
        const QString coluna = QString::fromLatin1(k.coluna);
        campos_.value(coluna)->setText(p.value(coluna).toString());
        mostrarCfop(coluna);
    }
    for (const ListaProduto& k : kListas) {
        QComboBox* c = listas_.value(QString::fromLatin1(k.coluna));
        const QVariant v = p.value(QString::fromLatin1(k.coluna));
        // Null, a missing value or a position past the end selects nothing. lerCampos then gives
        // no value for the column, so a stored code that the list does not know survives a save.
        if (k.porIndice)
            c->setCurrentIndex(v.isNull() || !v.isValid() || v.toInt() >= c->count() ? -1 : v.toInt());
        else
            c->setCurrentIndex(c->findText(v.toString()));
    }
    eaplicacao->setPlainText(p.value(QStringLiteral("APLICACAO")).toString());
    // Drawn from the value in p, so a barcode being typed appears as bars only when the product is
    // shown again.
    lcodigo_barras->setPixmap(desenharCodigoBarras(p.value(QStringLiteral("CODBARRA")).toString(), lcodigo_barras->size()));
    cinativo->setChecked(p.value(QStringLiteral("SITUACAO")).toInt() == 1);
    const QString cst = p.value(QStringLiteral("CST")).toString().trimmed();
    std::optional<QString> descricao;
    // A failed query costs just the description: the label falls back to the bare code and the
    // rest of the product is still shown.
    try {
        if (!cst.isEmpty())
            descricao = descricaoCst(c_.Conexao, cst);
    } catch (const db::Erro&) {
    }
    lcst_descricao->setText(descricao ? cst + QStringLiteral(" - ") + *descricao : cst);
    if (auto* grade = qobject_cast<PaginaGrade*>(pagina(2)))
        grade->habilitarComandos(p.value(QStringLiteral("USA_GRADE")).toInt() == 1);
    mostrarFoto();
}

void Tfrmproduto::mostrarFoto() {
    QPixmap foto;
    // Loading from an empty array fails without a message and leaves a null pixmap, which blanks
    // the label.
    foto.loadFromData(imagemDaFoto(atual_.value(QStringLiteral("FOTO"))));
    lfoto->setPixmap(foto);
}

void Tfrmproduto::inserirFoto(const QString& arquivo) {
    // The file is read before the edit starts, so choosing one that is no picture does not open
    // the product for editing.
    const QByteArray png = fotoDeArquivo(arquivo);
    if (png.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma imagem."));
        return;
    }
    if (!editando())
        alterar();
    if (!editando())
        return;
    // Held in atual_ only. A save takes it from there through linhaParaGravar, and on cancelling
    // mover() replaces it with the stored row.
    atual_.insert(QStringLiteral("FOTO"), png);
    mostrarFoto();
}

void Tfrmproduto::mostrarEstoque() {
    db::Consulta q(c_.Conexao, QStringLiteral("select ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL, ULTIMA_ENTRADA, "
                                              "ULTIMA_SAIDA, NOTA_FISCAL from c000100 where CODPRODUTO = :C"));
    q.param(QStringLiteral("C"), codigoAtual());
    // The two helpers below read the current row of q, so the fetch must come first; with an empty
    // code it is skipped. Without a stock row the quantities show zero and the dates and invoice
    // "?", while a row whose date is missing shows an empty text.
    const bool achou = !codigoAtual().isEmpty() && q.proxima();
    const auto qtde = [&](const char* c) {
        return platform::formatarMascara(achou ? q.real(QString::fromLatin1(c)) : 0.0, kQtde);
    };
    const auto data = [&](const char* c) {
        if (!achou)
            return QStringLiteral("?");
        const QDateTime d = q.dataHora(QString::fromLatin1(c));
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    lestoque_inicial->setText(qtde("ESTOQUE_INICIAL"));
    lentradas->setText(qtde("ENTRADAS"));
    lsaidas->setText(qtde("SAIDAS"));
    lestoque_atual->setText(qtde("ESTOQUE_ATUAL"));
    lultima_entrada->setText(data("ULTIMA_ENTRADA"));
    lultima_saida->setText(data("ULTIMA_SAIDA"));
    lnota->setText(achou ? q.texto(QStringLiteral("NOTA_FISCAL")) : QStringLiteral("?"));
}

// Returns what the fields hold and leaves atual_ alone. A date or number that cannot be read puts
// the focus on its box and throws core::Erro, so the caller gets the whole set or nothing.
Produto Tfrmproduto::lerCampos() const {
    Produto p;
    for (const CampoProduto& k : kCampos) {
        if (k.somenteLeitura)
            continue;
        const QString coluna = QString::fromLatin1(k.coluna);
        const QString texto = campos_.value(coluna)->text().trimmed();
        if (k.tipo == Tipo::Texto) {
            p.insert(coluna, coluna == QLatin1String("UNIDADE") || coluna == QLatin1String("PRODUTO")
                                 ? core::maiusculas(texto)
                                 : texto);
            continue;
        }
        // an untouched figure keeps the stored value, not its rounded display
        if (mostrados_.contains(coluna) && mostrados_.value(coluna).trimmed() == texto && atual_.contains(coluna)) {
            // A stored price of 10.4567 is shown with two decimals. While the box still has that
            // text, 10.4567 itself goes back into the row. A column missing from atual_ takes the
            // normal reading below.
            p.insert(coluna, atual_.value(coluna));
            continue;
        }
        // An emptied figure or date is saved as null and not as zero.
        if (texto.isEmpty()) {
            p.insert(coluna, QVariant());
            continue;
        }
        if (k.tipo == Tipo::Data) {
            const core::DataDigitada d = core::lerDataDigitada(texto);
            if (d.estado == core::DataDigitada::Vazia) {  // the bare mask
                p.insert(coluna, QVariant());
                continue;
            }
            if (d.estado != core::DataDigitada::Valida) {
                campos_.value(coluna)->setFocus();
                throw core::Erro(QStringLiteral("Data Inválida"));
            }
            p.insert(coluna, QDateTime(d.data, QTime(0, 0)));
            continue;
        }
        const std::optional<double> n = core::numeroDigitado(texto);
        if (!n) {
            campos_.value(coluna)->setFocus();
            throw core::Erro(QStringLiteral("Valor inválido em \"%1\"").arg(QString::fromUtf8(k.rotulo)));
        }
        p.insert(coluna, *n);
    }
    for (const auto& k : kCfops) {
        const QString coluna = QString::fromLatin1(k.coluna);
        p.insert(coluna, campos_.value(coluna)->text().trimmed());
    }
    // a list showing nothing leaves its column as stored
    for (const ListaProduto& k : kListas) {
        const QComboBox* c = listas_.value(QString::fromLatin1(k.coluna));
        if (c->currentIndex() >= 0)
            p.insert(QString::fromLatin1(k.coluna), k.porIndice ? QVariant(c->currentIndex()) : QVariant(c->currentText()));
    }
    p.insert(QStringLiteral("APLICACAO"), eaplicacao->toPlainText());
    p.insert(QStringLiteral("SITUACAO"), cinativo->isChecked() ? 1 : 0);
    return p;
}

// The defaults go into atual_ as a whole, so linhaParaGravar also saves those without a field on
// the screen. lido_ and posicao_ are left alone, which lets aoCancelar return to the product shown
// before. There is no earlier price, so precoInicial_ is zero.
bool Tfrmproduto::aoIncluir() {
    const Produto padroes = padroesProdutoNovo(QDate::currentDate(), permiteCredito(c_.Conexao));
    Produto p = padroes;
    p.insert(QStringLiteral("CODIGO"), sortearCodigo());
    atual_ = p;
    mostrar(p);
    precoInicial_ = {};
    return true;
}

bool Tfrmproduto::aoAlterar() {
    if (codigoAtual().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    // The price before the user or a page changes it. aoGravar passes it on beside the new one.
    precoInicial_ = core::Moeda::deDouble(atual_.value(QStringLiteral("PRECOVENDA")).toDouble());
    return true;
}

// Builds the row in layers, a later one replacing an earlier: the base from linhaParaGravar, the
// typed fields, the end of a promotion, then the columns of the pages. Each early return comes
// before descartarPaginas, so what was typed and what the pages hold is still there for another
// try.
bool Tfrmproduto::aoGravar() {
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    Produto p = linhaParaGravar(atual_, novo);
    Produto digitado = lerCampos();
    // The box holds the opening stock and is disabled on an edit. Taking the column out keeps the
    // fields from sending it again.
    if (!novo)
        digitado.remove(QStringLiteral("ESTOQUE"));
    for (auto it = digitado.cbegin(); it != digitado.cend(); ++it)
        p.insert(it.key(), it.value());
    // Puts the chosen end into p. If it is refused, the focus goes back to the date and the save
    // stops with nothing written.
    if (novo && promocao_) {
        try {
            definirFimPromocaoRelampago(p, QDateTime::currentDateTime(),
                                        QDateTime(edata_promo->date(), ehora_promo->time()));
        } catch (const ErroProduto& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            edata_promo->setFocus();
            return false;
        }
    }
    OpcoesGravacao o;
    try {
        // Each page adds its columns to p and its pending rows to o.junto, so gravarProduto
        // receives them together with the product. A page may throw here, and at this point
        // nothing has been written.
        for (const PaginaProduto* pg : std::as_const(paginas_)) {
            pg->lerColunas(p);
            pg->pendentes(o.junto);
        }
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    // the grid as the page holds it, for the USA_GRADE the product is saved with
    const auto* grade = qobject_cast<const PaginaGrade*>(pagina(2));
    // On an edit p has USA_GRADE only if a page put it there, so the value read with the product
    // is the fallback. A new product is not compared.
    if (p.value(QStringLiteral("USA_GRADE"), atual_.value(QStringLiteral("USA_GRADE"))).toInt() == 1 && !novo) {
        switch (compararGrade(c_.Conexao, p.value(QStringLiteral("CODIGO")).toString(),
                              grade ? grade->estoquePendente() : std::nullopt)) {
        case ComparacaoGrade::Maior:
            core::dialogos().aviso(QStringLiteral("Atenção!"), QString::fromUtf8(kGradeMaior));
            return false;
        case ComparacaoGrade::Menor:
            // A yes ends the save and a no lets it go on. A grid that is larger, above, stops it
            // without a question.
            if (core::dialogos().pergunta(QStringLiteral("Atenção!"), QString::fromUtf8(kGradeMenor), true,
                                          core::IconePergunta::Aviso))
                return false;
            break;
        case ComparacaoGrade::Igual:
            break;
        }
    }
    o.novo = novo;
    // A pointer to the member and not a copy, so lido_ must keep its content until gravarProduto
    // returns. The irPara below is what replaces it.
    o.lido = &lido_;
    o.precoInicial = precoInicial_;
    o.supermercado = core::configInteiro(c_.Conexao, QStringLiteral("RAMO_ATIVIDADE")) == 2;
    try {
        gravarProduto(c_, p, o);
    } catch (const ErroProduto& e) {
        // The error may name a column with no box on this screen. The hash then gives null and
        // only the message is shown.
        if (QLineEdit* w = campos_.value(e.coluna))
            w->setFocus();
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    // The product is written by now. The pages drop their pending rows before irPara loads the
    // page in front again, so the same rows are not handed over at the next save.
    descartarPaginas();
    if (core::estadoMultiloja().multiloja)
        core::replicarProduto(this, c_.Conexao, novo ? core::tdtinserir : core::tdteditar, p.value(QStringLiteral("CODIGO")).toString());
    // A new product or a changed name alters the sorted list, so it is read again before the
    // product is located in it.
    irPara(p.value(QStringLiteral("CODIGO")).toString());
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo == 1) {
        // With the mode cleared, the screen next opens with the full list unless the mode is set
        // again. Closing is queued, so it happens back in the event loop, after this call has
        // returned its result.
        m.vproduto_modo = 0;
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
    return true;
}

void Tfrmproduto::aoCancelar() {
    descartarPaginas();
    // Neither adding nor editing touches posicao_, so this reads the former product again and
    // drops a picture or copy held in atual_.
    mover(posicao_);
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo == 1) {
        m.vproduto_modo = 0;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void Tfrmproduto::aoExcluir() {
    if (codigoAtual().isEmpty())
        return;
    try {
        // the stores take the delete only when the product may go here
        if (core::estadoMultiloja().multiloja) {
            conferirExclusaoProduto(c_.Conexao, codigoAtual());
            core::replicarProduto(this, c_.Conexao, core::tdtexcluir, codigoAtual());
        } else
            excluirProduto(c_, codigoAtual());
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    }
    // The position is kept, not the code: after the reload the product that followed takes its
    // place. If the last of 5 goes, position 4 is brought down to 3.
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void Tfrmproduto::aoLocalizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    Tfrmxloc_produto loc(this);
    // The picker serves only for choosing here, so adding and editing in it are switched off.
    loc.bcadastrar->setEnabled(false);
    loc.permitirEdicao(false);
    loc.exec();
    if (!m.vretorno1.isEmpty())
        irPara(m.vretorno1);
}

// Builds the copy on a normal inclusion: incluir() supplies the new code and the state, then the
// row of defaults is replaced by the copy. atual_ must take the whole copy, because a save of a
// new product starts from it and so includes columns without a field.
void Tfrmproduto::promocaoRelampago() {
    if (editando() || codigoAtual().isEmpty())
        return;
    const QString origem = codigoAtual();
    incluir();
    // If the inclusion did not start, the copy must not be laid over the product being browsed.
    if (!editando())
        return;
    // the copy takes every column of the product, its own code and barcode
    Produto copia = copiaPromocaoRelampago(c_.Conexao, origem, codigoNovo());
    atual_ = copia;
    mostrar(copia);
    promocao_ = true;
    const QDateTime agora = QDateTime::currentDateTime();
    edata_promo->setDate(agora.date());
    // Proposes the last minute of today; both boxes can still be changed before the save.
    ehora_promo->setTime(QTime(23, 59));
    for (QWidget* w : std::initializer_list<QWidget*>{lfim_promo, edata_promo, ehora_promo})
        w->show();
    edata_promo->setFocus();
}

// An empty box first gets a barcode made from the product's code. Then the code is checked, and
// for a new product it is searched for among the existing ones. The focus returns to the box after
// an invalid code or when the user declines to see the duplicate.
void Tfrmproduto::sairCodigoBarras() {
    QLineEdit* e = campos_.value(QStringLiteral("CODBARRA"));
    if (e->text().trimmed().isEmpty()) {
        try {
            e->setText(codigoBarrasGerado(c_.Conexao, campos_.value(QStringLiteral("CODIGO"))->text()));
        } catch (const core::Erro&) {
            return;  // a code with letters keeps an empty barcode
        }
    }
    if (conferirCodigoBarras(e->text()) == ConferenciaBarra::Invalida) {
        e->setToolTip(QStringLiteral("O dígito verificador deste código de barras está incorreto!"));
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Código de Barra Inválido!"));
        e->setFocus();
        return;
    }
    e->setToolTip({});
    if (estado() == core::EstadoCadastro::Incluindo) {
        if (const auto outro = produtoComCodigoBarras(c_.Conexao, e->text(), codigoNovo())) {
            if (core::dialogos().pergunta(QStringLiteral("Atenção"),
                                          QStringLiteral("Existe um produto cadastrado com este código de barras! "
                                                         "Deseja visualiza-lo?"))) {
                // The inclusion is given up first, since irPara puts another product in the
                // fields.
                cancelar();
                irPara(*outro);
            } else {
                e->setFocus();
            }
        }
    }
}

void Tfrmproduto::sairNome() {
    QLineEdit* e = campos_.value(QStringLiteral("PRODUTO"));
    if (estado() == core::EstadoCadastro::Incluindo && !e->text().trimmed().isEmpty()) {
        // The answer works the other way round from the barcode question: a no gives up the new
        // product and opens the one found, a yes keeps the name and goes on.
        if (const auto outro = produtoMesmoNome(c_.Conexao, e->text(), codigoNovo());
            outro && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaProdutoDuplicado(*outro), false,
                                                core::IconePergunta::Aviso)) {
            cancelar();
            irPara(outro->codigo);
            return;
        }
    }
    if (editando()) {
        // Only leading spaces leave the box here. lerCampos later trims both ends and sets the
        // name in upper case for the row.
        QString t = e->text();
        while (t.startsWith(QLatin1Char(' ')))
            t.remove(0, 1);
        e->setText(t);
    }
}

void Tfrmproduto::aoEntrarCampo(QWidget* w) {
    // the prices belong to the price build-up, the date, the CST and the
    // lists to the first page
    if (w == campos_.value(QStringLiteral("PRECOCUSTO")) || w == campos_.value(QStringLiteral("PRECOVENDA"))) {
        if (paginas_.contains(1))
            mostrarPagina(1);
    } else if (w == campos_.value(QStringLiteral("DATA_CADASTRO")) || w == campos_.value(QStringLiteral("CST"))
               || qobject_cast<QComboBox*>(w)) {
        // The inner tab last in front is still current behind the outer page, so the user returns
        // to the place left before.
        if (paginaExterna() != 0)
            mostrarPagina(0, paginaInterna());
    }
    if (w == campos_.value(QStringLiteral("DATA_CADASTRO"))
        && core::lerCampoData(campos_.value(QStringLiteral("DATA_CADASTRO"))).estado == core::DataDigitada::Vazia)
        campos_.value(QStringLiteral("DATA_CADASTRO"))->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void Tfrmproduto::aoSairCampo(QWidget* w) {
    // The checks below open dialogs and move the focus, so they are limited to editing.
    if (!editando())
        return;
    if (w == campos_.value(QStringLiteral("CST")) || w == ecst_imposto) {
        sairCst(static_cast<QLineEdit*>(w));
        return;
    }
    for (const auto& k : kCfops)
        if (w == campos_.value(QString::fromLatin1(k.coluna))) {
            mostrarCfop(QString::fromLatin1(k.coluna));
            return;
        }
    // An empty date passes and is saved as null. Only one that cannot be read sends the user back.
    if (w == campos_.value(QStringLiteral("DATA_CADASTRO"))
        && core::lerDataDigitada(campos_.value(QStringLiteral("DATA_CADASTRO"))->text()).estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        w->setFocus();
        return;
    }
    if (w == campos_.value(QStringLiteral("CODBARRA")))
        sairCodigoBarras();
    else if (w == campos_.value(QStringLiteral("PRODUTO")))
        sairNome();
    else if (w == campos_.value(QStringLiteral("UNIDADE")) && campos_.value(QStringLiteral("UNIDADE"))->text().trimmed().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor Informar a Unidade do Produto..."));
        w->setFocus();
    }
}

// Adding and changing count alike as editing; the opening stock is what tells them apart. A return
// to browsing also ends a lightning promotion, so its flag and its boxes do not reach the next
// product.
void Tfrmproduto::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    if (!ed) {
        promocao_ = false;
        for (QWidget* w : std::initializer_list<QWidget*>{lfim_promo, edata_promo, ehora_promo})
            w->hide();
    }
    // A disabled panel locks its fields in one go. The CSOSN and opening stock boxes have a flag
    // of their own besides, and such a box takes typing only when the panel and the box are both
    // enabled.
    for (QWidget* w : {pficha, padicionais, pimposto, ptabela})
        w->setEnabled(ed);
    // the CSOSN is typed only under the simple national regimes
    campos_.value(QStringLiteral("CSOSN"))->setEnabled(ed && crtSimples_);
    // Moving reads another row over the fields, so these buttons are locked while there are typed
    // values to lose.
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, bmenu, brelatorios})
        b->setEnabled(!ed);
    // Usable while browsing as well, because inserirFoto starts the edit itself.
    binserir_foto->setEnabled(true);
    for (PaginaProduto* p : std::as_const(paginas_))
        p->editar(ed);
    // the opening stock is typed only for a new product
    campos_.value(QStringLiteral("ESTOQUE"))->setEnabled(estado == core::EstadoCadastro::Incluindo);
    if (ed)
        campos_.value(QStringLiteral("CODBARRA"))->setFocus();
}

// True means the key was used here. While editing only F5 and F7 count; the other keys belong to
// browsing, when aplicarEstado has their buttons enabled.
bool Tfrmproduto::teclaPropria(QKeyEvent* e) {
    if (editando()) {
        // the editing menu's "Criar Cálculo de Preço" (F5) and "Cálculo de Preço" (F7)
        if (e->key() == Qt::Key_F7 || e->key() == Qt::Key_F5) {
            // The page comes forward before criar() is called: a change of tab loads the page with
            // the current product, so the new row is meant for that one. F7 stops at showing the
            // page.
            mostrarPagina(1, 0);
            if (auto* preco = qobject_cast<PaginaCalculoPreco*>(pagina(1)); preco && e->key() == Qt::Key_F5)
                preco->criar();
            return true;
        }
        return false;
    }
    // With Shift, F1 to F4 stand for the four moving buttons in their order on the bar. click()
    // does nothing on a disabled button, so the keys follow the same rule as the mouse.
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_F1:
        if (shift) { bprimeiro->click(); return true; }
        return false;
    case Qt::Key_F2:
        if (shift) { banterior->click(); return true; }
        return false;
    case Qt::Key_F3:
        if (shift) { bproximo->click(); return true; }
        return false;
    case Qt::Key_F4:
        if (shift) { bultimo->click(); return true; }
        // Without Shift, F4 has a use of its own, unlike F1 to F3, which are passed on.
        abrirTela(QStringLiteral("Tfrmservico"));
        return true;
    case Qt::Key_F7:
        brelatorios->click();
        return true;
    case Qt::Key_F8:
        bmenu->click();
        return true;
    default:
        return false;
    }
}

}  // namespace produtos
