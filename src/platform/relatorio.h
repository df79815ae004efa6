// The report engine: templates of our own XML format under rel/, named
// datasets, page layout into a document, and painting it to PDF or a printer.
#pragma once

#include "platform/codigo_barras.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;

namespace platform {

class ErroRelatorio : public std::runtime_error {
public:
    explicit ErroRelatorio(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

enum class TipoCampo { Texto, Numero, Inteiro, DataHora, Blob, Imagem };

// A field of a dataset whose layout is a contract with its templates.
struct DefinicaoCampo {
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    int tamanho = 0;  // characters of a text field; 0 when the type has no size
};

// A named table of values handed to a template ("FSLOG", "fxemitente", ...).
struct Dataset {
    QString nome;
    QStringList campos;
    std::vector<QVector<QVariant>> linhas;
    // Optional typed layout; when given, campos follows it and texts are cut to their size.
    std::vector<DefinicaoCampo> definicoes = {};

    int indice(const QString& campo) const;  // case ignored; -1 when absent
    // Takes the layout and leaves the table empty.
    void definir(std::vector<DefinicaoCampo> defs);
    // Appends an empty row (every field null) and returns its position.
    int novaLinha();
    // Writes a field of a row; a text longer than its field is cut. An unknown field raises ErroRelatorio.
    void gravar(int linha, const QString& campo, const QVariant& valor);
    QVariant valor(int linha, const QString& campo) const;
};

enum class TipoBanda {
    Titulo, Cabecalho, CabecalhoDados, Grupo, Dados, Detalhe, Filho, RodapeGrupo, RodapeDados, Sumario, Rodape
};
enum class TipoObjeto { Texto, Linha, Retangulo, Imagem, CodigoBarras };

struct Objeto {
    TipoObjeto tipo = TipoObjeto::Texto;
    QRectF ret;               // millimetres, from the band's top-left corner
    QString conteudo;         // text with [expressions]; barcode data; image field
    QString mascara;          // number or date mask; "$name" takes a variable
    int alinhamento = 0;      // Qt::Alignment flags
    QString fonte;            // empty: the template's
    double tamanho = 0;       // points; 0: the template's
    bool negrito = false, italico = false, borda = false;
    double espessura = 0.2;   // lines, millimetres
    Simbologia simbologia = Simbologia::Code128;
    QString arquivo;          // a fixed image beside the template
    QString nome;             // the object's name, for a caller that fills it or hides it
    QImage imagem;            // a picture the caller put in; wins over arquivo
    // A text that grows downwards with its content (the band grows with it) and, in a data band, goes on
    // on the next page when the page ends.
    bool cresce = false;
    // Takes the height of its band's part (cell borders beside a growing text).
    bool estica = false;
    bool visivel = true;
    QString visivelSe;        // an expression; a result that is empty, "0" or "N" hides the object
    bool literal = false;     // conteudo is the text itself, with no [expressions]
};

// Which pages a header or footer band goes on.
enum class PaginasBanda { Todas, Primeira, Seguintes };

struct Banda {
    TipoBanda tipo = TipoBanda::Dados;
    QString nome;
    bool visivel = true;
    QString visivelSe;        // as Objeto::visivelSe, for the whole band: a hidden band takes no room
    PaginasBanda paginas = PaginasBanda::Todas;
    bool repete = false;      // a data header printed again at the top of each page its rows go on to
    double altura = 5;        // millimetres
    QString dataset;          // Dados, Detalhe: the dataset it runs over
    QString condicao;         // Grupo: expression whose change starts a new group
    // Detalhe: the detail field and the master field that link a detail row
    // to the master row above it ("CIDADE", or "CODREGIAO=CODIGO")
    QString campoDetalhe, campoMestre;
    std::vector<Objeto> objetos;
};

struct Modelo {
    QSizeF pagina{210, 297};            // millimetres
    QMarginsF margens{10, 10, 10, 10};  // left, top, right, bottom
    QString fonte = QStringLiteral("DejaVu Sans");
    double tamanho = 8;
    QString pasta;                      // where fixed images are looked up
    std::vector<Banda> bandas;
};

Modelo lerModelo(const QByteArray& xml, const QString& pasta = {});

// The band or object of that name (case ignored), or null.
Banda* acharBanda(Modelo& m, const QString& nome);
Objeto* acharObjeto(Modelo& m, const QString& nome);
// Shows or hides every band and object of that name; false when the template has none.
bool definirVisivel(Modelo& m, const QString& nome, bool visivel);
Modelo carregarModelo(const QString& arquivo);

// "rel\f000189.fr3" names rel/f000189.xml under the program folder.
QString caminhoModelo(const QString& nome);

// What a report does when its template file is missing (each report has its own rule).
enum class SemModelo { RelatorioVazio, LayoutProprio, Erro };

// The template to run, or throws ErroRelatorio ("Arquivo de relatório não
// encontrado: ...") for SemModelo::Erro. A template present but unreadable
// always throws.
Modelo abrirModelo(const QString& nome, SemModelo semModelo, const std::function<Modelo()>& layoutProprio = {});

struct Dados {
    std::vector<Dataset> datasets;
    QHash<QString, QString> variaveis;  // "$name" in masks, [$name] in texts
    QChar milhar = QLatin1Char('.'), decimal = QLatin1Char(',');
    QDateTime agora = QDateTime::currentDateTime();

    const Dataset* achar(const QString& nome) const;
    void definir(Dataset d);  // adds or replaces by name
};

// A laid-out page: every object in absolute millimetres, texts resolved.
struct Operacao {
    TipoObjeto tipo = TipoObjeto::Texto;
    QRectF ret;
    QString texto;
    int alinhamento = 0;
    QString fonte;
    double tamanho = 8;
    bool negrito = false, italico = false, borda = false;
    double espessura = 0.2;
    QImage imagem;
    Barras barras;
    // When set, texto holds lines already broken by the layout, painted one under the other this far apart (mm).
    double alturaLinha = 0;
};

struct Documento {
    QSizeF pagina{210, 297};  // of the first page
    std::vector<std::vector<Operacao>> paginas;
    // Per page: its size and the margins its content was laid out with.
    std::vector<QSizeF> tamanhos;
    std::vector<QMarginsF> margens;

    QSizeF tamanho(int pagina) const;
};

Documento montar(const Modelo& modelo, const Dados& dados);

// Appends the pages of another prepared report (several documents in one print or file).
void anexar(Documento& destino, Documento origem);
// Gives a prepared page other margins: its content moves by the change of the left and top margins.
void definirMargens(Documento& doc, int pagina, const QMarginsF& margens);

// Paints one page with the painter's device at the given resolution.
void pintarPagina(QPainter& p, const Documento& doc, int pagina, double pontosPorMm);
// The PDF document properties.
struct PropriedadesPdf {
    QString titulo, assunto, palavrasChave, autor, criador, produtor;
};

// The PDF's bytes; the properties that are not empty are written in its information dictionary.
QByteArray gerarPdf(const Documento& doc, const PropriedadesPdf& propriedades);
// Written whole through a temporary file renamed over the name, or not at all (an existing file stays).
void gravarPdf(const Documento& doc, const QString& arquivo, const PropriedadesPdf& propriedades);
void gravarPdf(const Documento& doc, const QString& arquivo, const QString& titulo = {});

// Preview and printing belong to the screens: they install the function that shows or prints a prepared
// report; logic hands it the document and these options.
enum class ZoomVisualizacao { Padrao, PaginaInteira, LarguraPagina, VariasPaginas };
struct OpcoesSaida {
    bool visualizar = true;   // false: straight to the printer
    bool dialogo = false;     // the printer dialog before printing
    int copias = 1;
    QString impressora;       // empty: the default printer
    QString titulo;
    ZoomVisualizacao zoom = ZoomVisualizacao::Padrao;
    bool legendasBotoes = false;  // captions beside the preview's toolbar icons
    // The preview window's title-bar buttons.
    bool menuSistema = true, minimizar = true, maximizar = true;
};
using FuncaoSaida = std::function<void(const Documento&, const OpcoesSaida&)>;
void definirSaida(FuncaoSaida f);
// Empty while no screen installed one (headless runs).
const FuncaoSaida& saida();

}  // namespace platform
