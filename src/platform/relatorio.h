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
    Titulo, Cabecalho, CabecalhoDados, Grupo, Dados, Detalhe, RodapeGrupo, RodapeDados, Sumario, Rodape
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
    QString nome;             // the object's name, for a caller that fills it
    QImage imagem;            // a picture the caller put in; wins over arquivo
};

struct Banda {
    TipoBanda tipo = TipoBanda::Dados;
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
    QHash<QString, QString> variaveis;  // "$name" in masks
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
};

struct Documento {
    QSizeF pagina{210, 297};
    std::vector<std::vector<Operacao>> paginas;
};

Documento montar(const Modelo& modelo, const Dados& dados);

// Paints one page with the painter's device at the given resolution.
void pintarPagina(QPainter& p, const Documento& doc, int pagina, double pontosPorMm);
void gravarPdf(const Documento& doc, const QString& arquivo, const QString& titulo = {});

}  // namespace platform
