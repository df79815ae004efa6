// The report engine: template reading, layout and painting.
#include "platform/relatorio.h"

#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <QXmlStreamReader>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>

namespace platform {

// Case is ignored and the first match wins. Callers test for -1 before they use the result as a
// column.
int Dataset::indice(const QString& campo) const
{
    for (int i = 0; i < campos.size(); ++i)
        if (campos[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Drops the rows along with the old fields, because rows hold their values by position and would
// no longer match the new columns.
void Dataset::definir(std::vector<DefinicaoCampo> defs)
{
    definicoes = std::move(defs);
    campos.clear();
    for (const auto& d : definicoes) campos << d.nome;
    linhas.clear();
}

// The new row gets as many null values as there are fields now, so the fields must be set before
// rows are added. The result is the index that gravar expects.
int Dataset::novaLinha()
{
    linhas.emplace_back(QVector<QVariant>(campos.size()));
    return int(linhas.size()) - 1;
}

// Stricter than valor: an unknown field raises ErroRelatorio, and a row out of range makes at()
// throw std::out_of_range.
void Dataset::gravar(int linha, const QString& campo, const QVariant& valor)
{
    const int i = indice(campo);
    if (i < 0) throw ErroRelatorio(QStringLiteral("Campo %1 não existe em %2").arg(campo, nome));
    QVariant v = valor;
    // campos can be longer than definicoes when it was filled without definir, so the index is
    // checked first. A text field with a positive size is cut to it: with size 5, "ABCDEFG" is
    // stored as "ABCDE".
    if (i < int(definicoes.size()) && definicoes[size_t(i)].tipo == TipoCampo::Texto &&
        definicoes[size_t(i)].tamanho > 0) {
        const QString t = valor.toString();
        v = t.left(definicoes[size_t(i)].tamanho);
    }
    linhas.at(size_t(linha))[i] = v;
}

// An unknown field or a row out of range gives an invalid QVariant, which callers cannot tell from
// an empty value.
QVariant Dataset::valor(int linha, const QString& campo) const
{
    const int i = indice(campo);
    if (i < 0 || linha < 0 || linha >= int(linhas.size())) return {};
    return linhas[size_t(linha)][i];
}

// The pointer looks into datasets itself, so do not keep it across a change to that list.
const Dataset* Dados::achar(const QString& nome) const
{
    for (const auto& d : datasets)
        if (d.nome.compare(nome, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// A dataset of the same name, case ignored, is replaced where it stands, so achar finds the new
// one and the order is kept.
void Dados::definir(Dataset d)
{
    for (auto& e : datasets)
        if (e.nome.compare(d.nome, Qt::CaseInsensitive) == 0) {
            e = std::move(d);
            return;
        }
    datasets.push_back(std::move(d));
}

namespace {

// Accepts a decimal comma or point: "12,5" and "12.5" both give 12.5. An absent or blank attribute
// gives padrao, while text that is no number is an error; "1.234,5" is refused because it turns
// into "1.234.5".
double numero(const QXmlStreamAttributes& a, const char* nome, double padrao)
{
    const QString v = a.value(QLatin1String(nome)).toString().trimmed();
    if (v.isEmpty()) return padrao;
    bool ok = false;
    const double d = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) throw ErroRelatorio(QStringLiteral("Valor inválido no atributo %1: %2").arg(QLatin1String(nome), v));
    return d;
}

// An absent attribute gives false here and in nao as well. Options read with sim are therefore off
// by default, and those read with !nao are on.
bool sim(const QXmlStreamAttributes& a, const char* nome)
{
    const QString v = a.value(QLatin1String(nome)).toString().trimmed().toLower();
    return v == QLatin1String("sim") || v == QLatin1String("1") || v == QLatin1String("true");
}

bool nao(const QXmlStreamAttributes& a, const char* nome)
{
    const QString v = a.value(QLatin1String(nome)).toString().trimmed().toLower();
    return v == QLatin1String("nao") || v == QString::fromUtf8("não") || v == QLatin1String("0") ||
           v == QLatin1String("false");
}

PaginasBanda paginasBanda(const QString& t)
{
    const QString v = t.trimmed().toLower();
    if (v.isEmpty() || v == QLatin1String("todas")) return PaginasBanda::Todas;
    if (v == QLatin1String("primeira")) return PaginasBanda::Primeira;
    if (v == QLatin1String("seguintes")) return PaginasBanda::Seguintes;
    throw ErroRelatorio(QStringLiteral("Valor inválido no atributo paginas: ") + t);
}

TipoBanda tipoBanda(const QString& t)
{
    static const QHash<QString, TipoBanda> tipos{
        {QStringLiteral("titulo"), TipoBanda::Titulo},
        {QStringLiteral("cabecalho"), TipoBanda::Cabecalho},
        {QStringLiteral("cabecalho_dados"), TipoBanda::CabecalhoDados},
        {QStringLiteral("grupo"), TipoBanda::Grupo},
        {QStringLiteral("dados"), TipoBanda::Dados},
        {QStringLiteral("detalhe"), TipoBanda::Detalhe},
        {QStringLiteral("filho"), TipoBanda::Filho},
        {QStringLiteral("rodape_grupo"), TipoBanda::RodapeGrupo},
        {QStringLiteral("rodape_dados"), TipoBanda::RodapeDados},
        {QStringLiteral("sumario"), TipoBanda::Sumario},
        {QStringLiteral("rodape"), TipoBanda::Rodape}};
    auto it = tipos.find(t.trimmed().toLower());
    if (it == tipos.end()) throw ErroRelatorio(QStringLiteral("Tipo de banda desconhecido: ") + t);
    return *it;
}

int alinhamento(const QString& a)
{
    const QString v = a.trimmed().toLower();
    int h = Qt::AlignLeft;
    if (v == QLatin1String("direita")) h = Qt::AlignRight;
    else if (v == QLatin1String("centro")) h = Qt::AlignHCenter;
    return h | Qt::AlignVCenter;
}

// Expects the reader on the object's opening tag and leaves it on the closing one, which lets
// lerModelo go straight on to the next object.
Objeto lerObjeto(QXmlStreamReader& x)
{
    const auto a = x.attributes();
    Objeto o;
    const auto nome = x.name();
    if (nome == QLatin1String("texto")) o.tipo = TipoObjeto::Texto;
    else if (nome == QLatin1String("linha")) o.tipo = TipoObjeto::Linha;
    else if (nome == QLatin1String("retangulo")) o.tipo = TipoObjeto::Retangulo;
    else if (nome == QLatin1String("imagem")) o.tipo = TipoObjeto::Imagem;
    else if (nome == QLatin1String("barras")) o.tipo = TipoObjeto::CodigoBarras;
    else throw ErroRelatorio(QStringLiteral("Objeto desconhecido no relatório: ") + nome.toString());
    // Millimetres from the left margin and from the top of the band; desenhar adds both offsets.
    o.ret = QRectF(numero(a, "x", 0), numero(a, "y", 0), numero(a, "largura", 0), numero(a, "altura", 0));
    o.mascara = a.value(QLatin1String("mascara")).toString();
    o.alinhamento = alinhamento(a.value(QLatin1String("alinhamento")).toString());
    o.fonte = a.value(QLatin1String("fonte")).toString();
    o.tamanho = numero(a, "tamanho", 0);
    o.negrito = sim(a, "negrito");
    o.italico = sim(a, "italico");
    o.borda = sim(a, "borda");
    o.espessura = numero(a, "espessura", 0.2);
    o.arquivo = a.value(QLatin1String("arquivo")).toString();
    o.nome = a.value(QLatin1String("nome")).toString();
    // Growing is kept for texts alone, because medir breaks the content of each growing object
    // into lines.
    o.cresce = o.tipo == TipoObjeto::Texto && sim(a, "cresce");
    o.estica = sim(a, "estica");
    o.visivel = !nao(a, "visivel");
    o.visivelSe = a.value(QLatin1String("visivel_se")).toString();
    o.literal = sim(a, "literal");
    if (o.tipo == TipoObjeto::CodigoBarras)
        try {
            o.simbologia = simbologiaPorNome(a.value(QLatin1String("tipo")).toString());
        } catch (const ErroCodigoBarras& e) {
            // Turned into ErroRelatorio so that carregarModelo can add the file name to it like to
            // other template errors.
            throw ErroRelatorio(QString::fromStdString(e.what()));
        }
    // Read last, since it moves the reader on to the closing tag and nome is a view into the
    // reader's current element.
    o.conteudo = x.readElementText(QXmlStreamReader::IncludeChildElements);
    return o;
}

}  // namespace

// Reads the page settings from the root element, then its bands in order, each with its objects.
// Sizes left out fall back to an A4 sheet of 210 by 297 mm with margins of 10 mm. pasta is kept in
// the model because image files are looked up from it.
Modelo lerModelo(const QByteArray& xml, const QString& pasta)
{
    Modelo m;
    m.pasta = pasta;
    QXmlStreamReader x(xml);
    if (!x.readNextStartElement() || x.name() != QLatin1String("relatorio"))
        throw ErroRelatorio(QStringLiteral("O arquivo não é um modelo de relatório."));
    const auto a = x.attributes();
    m.pagina = QSizeF(numero(a, "largura", 210), numero(a, "altura", 297));
    m.margens = QMarginsF(numero(a, "margem_esquerda", 10), numero(a, "margem_superior", 10),
                          numero(a, "margem_direita", 10), numero(a, "margem_inferior", 10));
    if (a.hasAttribute(QLatin1String("fonte"))) m.fonte = a.value(QLatin1String("fonte")).toString();
    m.tamanho = numero(a, "tamanho", 8);
    while (x.readNextStartElement()) {
        if (x.name() != QLatin1String("banda"))
            throw ErroRelatorio(QStringLiteral("Esperava uma banda, encontrei: ") + x.name().toString());
        const auto b = x.attributes();
        Banda banda;
        banda.tipo = tipoBanda(b.value(QLatin1String("tipo")).toString());
        banda.altura = numero(b, "altura", 5);
        banda.dataset = b.value(QLatin1String("dataset")).toString();
        banda.condicao = b.value(QLatin1String("condicao")).toString();
        banda.nome = b.value(QLatin1String("nome")).toString();
        banda.visivel = !nao(b, "visivel");
        banda.visivelSe = b.value(QLatin1String("visivel_se")).toString();
        banda.paginas = paginasBanda(b.value(QLatin1String("paginas")).toString());
        banda.repete = sim(b, "repete");
        if ((banda.tipo == TipoBanda::Dados || banda.tipo == TipoBanda::Detalhe) && banda.dataset.isEmpty())
            throw ErroRelatorio(QStringLiteral("Banda de dados sem dataset."));
        if (banda.tipo == TipoBanda::Detalhe) {
            const QString ligacao = b.value(QLatin1String("ligacao")).toString();
            // "pedido=numero" links the detail's field pedido to the master's field numero.
            // Without '=' the one name serves for both sides, and a side left empty is refused.
            const int igual = int(ligacao.indexOf(QLatin1Char('=')));
            banda.campoDetalhe = (igual < 0 ? ligacao : ligacao.left(igual)).trimmed();
            banda.campoMestre = (igual < 0 ? ligacao : ligacao.mid(igual + 1)).trimmed();
            if (banda.campoDetalhe.isEmpty() || banda.campoMestre.isEmpty())
                throw ErroRelatorio(QStringLiteral("Banda de detalhe sem ligação com o mestre."));
        }
        while (x.readNextStartElement()) banda.objetos.push_back(lerObjeto(x));
        m.bandas.push_back(std::move(banda));
    }
    // readNextStartElement returns false at a closing tag and on broken XML alike. Without this
    // check a template cut short would pass as one with fewer bands.
    if (x.hasError())
        throw ErroRelatorio(QStringLiteral("Modelo de relatório inválido (linha %1): %2")
                                .arg(x.lineNumber())
                                .arg(x.errorString()));
    return m;
}

// Bands without a name never match, even when nome is empty. The pointer looks into m.bandas and
// must not outlive a change to that list.
Banda* acharBanda(Modelo& m, const QString& nome)
{
    for (Banda& b : m.bandas)
        if (!b.nome.isEmpty() && b.nome.compare(nome, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

Objeto* acharObjeto(Modelo& m, const QString& nome)
{
    for (Banda& b : m.bandas)
        for (Objeto& o : b.objetos)
            if (!o.nome.isEmpty() && o.nome.compare(nome, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

// Unlike acharBanda and acharObjeto, which stop at the first match, this sets every band and
// object of that name. The result is false when there was none.
bool definirVisivel(Modelo& m, const QString& nome, bool visivel)
{
    bool achou = false;
    for (Banda& b : m.bandas) {
        if (!b.nome.isEmpty() && b.nome.compare(nome, Qt::CaseInsensitive) == 0) b.visivel = visivel, achou = true;
        for (Objeto& o : b.objetos)
            if (!o.nome.isEmpty() && o.nome.compare(nome, Qt::CaseInsensitive) == 0) o.visivel = visivel, achou = true;
    }
    return achou;
}

Modelo carregarModelo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroRelatorio(QStringLiteral("Não foi possível abrir o modelo de relatório: ") + arquivo);
    try {
        // The template's own folder goes along, so relative image names do not depend on the
        // working directory.
        return lerModelo(f.readAll(), QFileInfo(arquivo).absolutePath());
    } catch (const ErroRelatorio& e) {
        throw ErroRelatorio(arquivo + QStringLiteral(": ") + e.texto());
    }
}

// Keeps the folder and swaps the last extension for .xml: a backslash name such as
// "rel\vendas.abc" becomes "rel/vendas.xml". Backslashes are turned first, since QFileInfo would
// otherwise take them as part of the file name on Linux.
QString caminhoModelo(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(n);
    // QFileInfo reports "." as the path of a bare name, which must not end up in the result.
    const QString relativo = (fi.path() == QLatin1String(".") ? QString() : fi.path() + QLatin1Char('/')) +
                             fi.completeBaseName() + QStringLiteral(".xml");
    return mapearCaminho(relativo);
}

// A template file that exists wins over semModelo, and when it is malformed its error goes to the
// caller instead of the fallback.
Modelo abrirModelo(const QString& nome, SemModelo semModelo, const std::function<Modelo()>& layoutProprio)
{
    const QString arquivo = caminhoModelo(nome);
    if (QFileInfo::exists(arquivo)) return carregarModelo(arquivo);
    switch (semModelo) {
    case SemModelo::RelatorioVazio: return Modelo{};
    case SemModelo::LayoutProprio:
        if (layoutProprio) return layoutProprio();
        // Without a layout function this case ends like RelatorioVazio.
        return Modelo{};
    case SemModelo::Erro: break;
    }
    throw ErroRelatorio(QStringLiteral("Arquivo de relatório não encontrado: ") + nome);
}

namespace {

const QChar marcaPaginas(0xE000);  // stands for the page count until the layout ends

// Texts are measured at the resolution PDFs are written with, so what the layout breaks is what gets painted.
constexpr double kPontosPorMmMedida = 300 / 25.4;

// The same conversion serves measuring and painting, so both get the same font. 8 points at 300
// dots per inch make 33.33, rounded to 33 pixels; the lower limit of 1 is there because Qt refuses
// a pixel size of zero.
QFont fonteEmPontos(const QString& familia, double tamanho, bool negrito, bool italico, double pontosPorMm)
{
    QFont f(familia);
    // Point sizes are 1/72 inch whatever the device resolution.
    f.setPixelSize(std::max(1, int(tamanho / 72.0 * 25.4 * pontosPorMm + 0.5)));
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

// CR LF, LF CR and a lone CR all break a line, as the data's texts carry them.
QString normalizarQuebras(QString t)
{
    if (!t.contains(QLatin1Char('\r'))) return t;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    // Lone CRs come last: done first, this would turn CR LF into two breaks.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Decides visivel_se results. Blank text counts as false, so an empty field hides what depends on
// it, and quotes are ignored, so 'N' in quotes is false too. Zero must be the bare "0": "0,00"
// counts as true.
bool falso(const QString& valor)
{
    const QString v = valor.trimmed().remove(QLatin1Char('\'')).toUpper();
    return v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("N") || v == QLatin1String("NAO") ||
           v == QString::fromUtf8("NÃO") || v == QLatin1String("FALSE");
}

// One data band with what belongs to it. executar fills it in template order, and a section
// without dados prints nothing.
struct Secao {
    std::vector<const Banda*> grupos;
    const Banda* cabecalho = nullptr;
    const Banda* dados = nullptr;
    std::vector<const Banda*> detalhes;      // printed under each row of dados (detail and child bands)
    std::vector<const Banda*> rodapesGrupo;  // paired with grupos by order
    const Banda* rodape = nullptr;
};

// An expression between brackets, looked up once per layout: what it names and where it is.
struct Expressao {
    enum class Tipo {
        Pagina, Paginas, Data, Hora, Linha, Variavel, Contagem, ContagemDataset, Soma, SomaPagina, SomaCorrente,
        ContagemPagina, Campo
    };
    Tipo tipo = Tipo::Campo;
    QString variavel;
    // Set for field, sum and named count expressions and null for the others, so avaliar reads it
    // in those cases alone.
    const Dataset* ds = nullptr;
    int indice = -1;
};

// A text split at its expressions: literais[k] comes before expressoes[k], the last literal ends it.
struct TextoCompilado {
    // literais has one entry more than expressoes, which resolverTexto relies on when it joins
    // them.
    QStringList literais;
    std::vector<Expressao> expressoes;
};

// Where expressions are evaluated: the master row and the rows an aggregate covers.
struct Contexto {
    // The dataset whose rows are being printed; null in the page-wide context, where fields then
    // come from the first row of their dataset.
    const Dataset* mestre = nullptr;
    // -1 stands for no current row; valor then takes the row at inicio.
    int linha = -1;
    const Dataset* pai = nullptr;  // a detail band's master and its current row
    int linhaPai = -1;
    // Half-open: inicio is covered and fim is not, so fim - inicio is the number of rows.
    int inicio = 0, fim = 0;
    int pagina = 1;
};

// A growing text of a band being placed: its broken lines, those still to place.
struct Fatia {
    const Objeto* objeto = nullptr;
    QStringList linhas;
    // Lines before this index are already on earlier pages.
    int proxima = 0;
    double alturaLinha = 0;
    int restantes() const { return int(linhas.size()) - proxima; }
};

// What of a band goes on the current page: the whole band, or a part of its growing texts.
struct Parte {
    bool primeira = true;
    double altura = 0;
    std::vector<std::pair<const Fatia*, int>> linhas;  // per growing text, how many lines from its next one
};

// Lays out one report: executar sorts the bands into sections and walks the rows, colocar finds
// room for each band and breaks pages, and desenhar adds the operations to the last page of doc_.
// y_ is the height reached on that page, in millimetres. An object serves for one run, since
// executar moves the document out.
class Montagem {
public:
    Montagem(const Modelo& m, const Dados& d) : m_(m), d_(d) {}

    Documento executar();

private:
    Expressao compilar(const QString& expr) const;
    Expressao expressaoCampo(const QString& ref) const;
    const TextoCompilado& compilado(const QString& texto) const;
    QString avaliar(const Expressao& e, const Objeto* o, const Contexto& c) const;
    QString resolverTexto(const QString& texto, const Objeto* o, const Contexto& c) const;
    QString formatar(const QVariant& v, const Objeto* o) const;
    QVariant valor(const Expressao& e, const Contexto& c) const;
    bool visivel(const Banda* b, const Contexto& c) const;
    bool visivel(const Objeto& o, const Contexto& c) const;
    bool naPagina(const Banda* b, int pagina) const;
    double limite() const;
    void colocar(const Banda* b, const Contexto& c);
    void novaPagina(const Contexto& c);
    void fecharPagina(const Contexto& c);
    void desenhar(const Banda* b, const Contexto& c, double y, const Parte* parte = nullptr);
    void colocarDetalhe(const Banda* b, const Dataset* mestre, int linhaMestre);
    std::vector<Fatia> medir(const Banda* b, const Contexto& c) const;

    // Held by reference, as are the bands and datasets pointed to below, so both must stay alive
    // and unchanged during the layout.
    const Modelo& m_;
    const Dados& d_;
    Documento doc_;
    double y_ = 0;
    // Height just below the headers of the current page. y_ above it means that something was
    // placed, which is what allows another page break.
    double inicioPagina_ = 0;
    std::vector<const Banda*> titulos_;
    std::vector<const Banda*> cabecalhos_;
    std::vector<const Banda*> rodapes_;
    const Banda* sumario_ = nullptr;
    const Banda* repetir_ = nullptr;  // the data header of the section being laid out, when it repeats
    std::vector<Secao> secoes_;
    // Per page, the data rows that begin on it (a row split by a growing text counts where its figures are).
    std::vector<std::vector<std::pair<const Dataset*, int>>> linhasPorPagina_;
    // Every text is split and its names looked up once: a long report evaluates the same few texts per row.
    mutable QHash<QString, TextoCompilado> textos_;
};

// Splits "dataset.field" at the first point and resolves both names now, so a wrong name stops the
// report when the text is first used.
Expressao Montagem::expressaoCampo(const QString& ref) const
{
    const int ponto = int(ref.indexOf(QLatin1Char('.')));
    if (ponto < 0) throw ErroRelatorio(QStringLiteral("Expressão desconhecida no relatório: [%1]").arg(ref));
    const QString nomeDs = ref.left(ponto).trimmed();
    const QString nomeCampo = ref.mid(ponto + 1).trimmed();
    Expressao e;
    e.ds = d_.achar(nomeDs);
    if (!e.ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + nomeDs);
    e.indice = e.ds->indice(nomeCampo);
    if (e.indice < 0)
        throw ErroRelatorio(QStringLiteral("Campo desconhecido no relatório: %1.%2").arg(nomeDs, nomeCampo));
    return e;
}

// Picks the row by dataset: the current one for the dataset being printed, the master's row for a
// detail's master, and row 0 for any other. That is how a one-row dataset can be used in every
// band. No such row gives an invalid value, printed as nothing.
QVariant Montagem::valor(const Expressao& e, const Contexto& c) const
{
    int linha = 0;
    if (e.ds == c.mestre) linha = c.linha < 0 ? c.inicio : c.linha;
    else if (e.ds == c.pai) linha = c.linhaPai;
    if (linha < 0 || linha >= int(e.ds->linhas.size())) return {};
    return e.ds->linhas[size_t(linha)].value(e.indice);
}

// The type of the value decides how it is printed, and the object's mask refines that. Without an
// object, as in conditions and group keys, the value gets no mask.
QString Montagem::formatar(const QVariant& v, const Objeto* o) const
{
    if (!v.isValid() || v.isNull()) return {};
    QString mascara = o ? o->mascara : QString();
    // A mask of the form "$name" is taken from the variable of that name, so one setting can serve
    // many objects.
    if (mascara.startsWith(QLatin1Char('$'))) mascara = d_.variaveis.value(mascara.mid(1));
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatarMascara(v.toDouble(), mascara, d_.milhar, d_.decimal);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Whole numbers without a mask skip formatarMascara, whose path through double shows no
        // more than 15 digits.
        return mascara.isEmpty() ? v.toString() : formatarMascara(v.toDouble(), mascara, d_.milhar, d_.decimal);
    case QMetaType::QDate:
        return v.toDate().toString(mascara.isEmpty() ? QStringLiteral("dd/MM/yyyy") : mascara);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(mascara.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : mascara);
    case QMetaType::QTime:
        return v.toTime().toString(mascara.isEmpty() ? QStringLiteral("hh:mm:ss") : mascara);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Tries the fixed words first, then "$variable", then the functions, and takes what is left as a
// field. Names of datasets and fields are resolved here, so avaliar has no look-up by name left
// except for variables.
Expressao Montagem::compilar(const QString& expr) const
{
    using Tipo = Expressao::Tipo;
    const QString e = expr.trimmed();
    Expressao r;
    const auto simples = [&](Tipo t) {
        r.tipo = t;
        return r;
    };
    if (e.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0) return simples(Tipo::Pagina);
    if (e.compare(QLatin1String("Pages"), Qt::CaseInsensitive) == 0) return simples(Tipo::Paginas);
    if (e.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) return simples(Tipo::Data);
    if (e.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0) return simples(Tipo::Hora);
    if (e.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0) return simples(Tipo::Linha);
    if (e.startsWith(QLatin1Char('$'))) {
        r.variavel = e.mid(1).trimmed();
        return simples(Tipo::Variavel);
    }
    static const QRegularExpression agregado(QStringLiteral("^(SUM|COUNT)\\s*\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = agregado.match(e);
    if (m.hasMatch()) {
        const bool soma = m.captured(1).compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        const QString arg = m.captured(2).trimmed();
        if (!soma) {
            // COUNT() without an argument counts the rows the context covers, such as those of a
            // group.
            if (arg.isEmpty()) return simples(Tipo::Contagem);
            // COUNT(ds): the rows of a named dataset
            r.ds = d_.achar(arg);
            if (!r.ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + arg);
            return simples(Tipo::ContagemDataset);
        }
        // Without a point, ponto is -1 and left() returns the whole argument. The test after the
        // look-up refuses that case even if a dataset has that name.
        const int ponto = int(arg.indexOf(QLatin1Char('.')));
        r.ds = d_.achar(arg.left(ponto));
        if (ponto < 0 || !r.ds) throw ErroRelatorio(QStringLiteral("Expressão desconhecida no relatório: [%1]").arg(e));
        r.indice = r.ds->indice(arg.mid(ponto + 1));
        if (r.indice < 0) throw ErroRelatorio(QStringLiteral("Campo desconhecido no relatório: ") + arg);
        return simples(Tipo::Soma);
    }
    // Page sums for books whose pages must each carry their total and the running total so far:
    // PAGESUM(ds.field) over the rows of this page, RUNSUM(ds.field) over them and every page before,
    // PAGECOUNT(ds) the rows of this page.
    static const QRegularExpression porPagina(QStringLiteral("^(PAGESUM|RUNSUM|PAGECOUNT)\\s*\\((.*)\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto mp = porPagina.match(e);
    if (mp.hasMatch()) {
        const QString funcao = mp.captured(1).toUpper();
        const QString arg = mp.captured(2).trimmed();
        const int ponto = int(arg.indexOf(QLatin1Char('.')));
        const bool contagem = funcao == QLatin1String("PAGECOUNT");
        r.ds = d_.achar(contagem ? arg : arg.left(ponto));
        // PAGECOUNT takes a bare dataset name, so a missing point is an error for the two sums
        // alone.
        if (!r.ds || (!contagem && ponto < 0))
            throw ErroRelatorio(QStringLiteral("Expressão desconhecida no relatório: [%1]").arg(e));
        if (contagem) return simples(Tipo::ContagemPagina);
        r.indice = r.ds->indice(arg.mid(ponto + 1));
        if (r.indice < 0) throw ErroRelatorio(QStringLiteral("Campo desconhecido no relatório: ") + arg);
        return simples(funcao == QLatin1String("RUNSUM") ? Tipo::SomaCorrente : Tipo::SomaPagina);
    }
    return expressaoCampo(e);
}

// The result points into textos_, and adding another text can move its entries, so do not hold it
// across a second call. resolverTexto may use it while evaluating because avaliar does not come
// back here.
const TextoCompilado& Montagem::compilado(const QString& texto) const
{
    const auto achado = textos_.constFind(texto);
    if (achado != textos_.cend()) return *achado;
    TextoCompilado t;
    int i = 0;
    while (i < texto.size()) {
        const int a = int(texto.indexOf(QLatin1Char('['), i));
        if (a < 0) break;
        const int f = int(texto.indexOf(QLatin1Char(']'), a));
        // A '[' without its ']' ends the search, and the rest of the text, bracket included, is
        // printed as it is.
        if (f < 0) break;
        t.literais << texto.mid(i, a - i);
        // "Total [Page] de [Pages]" gives the literals "Total ", " de " and an empty one, with two
        // expressions between them.
        t.expressoes.push_back(compilar(texto.mid(a + 1, f - a - 1)));
        i = f + 1;
    }
    // Added even when empty: it keeps literais one longer than expressoes and gives a text without
    // expressions its single piece.
    t.literais << texto.mid(i);
    return *textos_.insert(texto, std::move(t));
}

QString Montagem::avaliar(const Expressao& e, const Objeto* o, const Contexto& c) const
{
    using Tipo = Expressao::Tipo;
    switch (e.tipo) {
    case Tipo::Pagina: return QString::number(c.pagina);
    // The number of pages is not known yet, so a placeholder goes into the text and executar
    // replaces it at the end.
    case Tipo::Paginas: return QString(marcaPaginas);
    case Tipo::Data: return d_.agora.date().toString(QStringLiteral("dd/MM/yyyy"));
    case Tipo::Hora: return d_.agora.time().toString(QStringLiteral("hh:mm:ss"));
    case Tipo::Linha: return QString::number(c.linha - c.inicio + 1);
    case Tipo::Variavel: return d_.variaveis.value(e.variavel);
    case Tipo::Contagem: return QString::number(c.mestre ? c.fim - c.inicio : 0);
    case Tipo::ContagemDataset: return QString::number(e.ds->linhas.size());
    case Tipo::Soma: {
        int ini = 0, fim = int(e.ds->linhas.size());
        // For the dataset being printed the sum covers the context's range, which is the group in
        // a group band. For another dataset it covers all its rows.
        if (e.ds == c.mestre) ini = c.inicio, fim = c.fim;
        double total = 0;
        // A null or text that is no number adds 0.
        for (int r = ini; r < fim; ++r) total += e.ds->linhas[size_t(r)].value(e.indice).toDouble();
        return formatar(QVariant(total), o);
    }
    // These work from the rows desenhar noted for each page, so a footer, drawn when its page
    // closes, sees the whole page. With rows worth 100 on page 1 and 50 on page 2, the footer of
    // page 2 gets 50 from PAGESUM and 150 from RUNSUM.
    case Tipo::SomaPagina:
    case Tipo::SomaCorrente:
    case Tipo::ContagemPagina: {
        const bool contagem = e.tipo == Tipo::ContagemPagina;
        // a page past the last one with rows (the closing pages) holds none
        const int ultima = std::min(c.pagina, int(linhasPorPagina_.size()));
        // The running sum starts at page 1, the other two at the current page.
        const int primeira = e.tipo == Tipo::SomaCorrente ? 1 : c.pagina;
        long double total = 0;
        int n = 0;
        for (int p = std::max(1, primeira); p <= ultima; ++p)
            for (const auto& [dsLinha, linha] : linhasPorPagina_[size_t(p - 1)]) {
                // One page can hold rows of several datasets, such as masters and their details.
                if (dsLinha != e.ds) continue;
                ++n;
                if (!contagem) total += e.ds->linhas[size_t(linha)].value(e.indice).toDouble();
            }
        if (contagem) return QString::number(n);
        return formatar(QVariant(double(total)), o);
    }
    case Tipo::Campo: break;
    }
    return formatar(valor(e, c), o);
}

QString Montagem::resolverTexto(const QString& texto, const Objeto* o, const Contexto& c) const
{
    const TextoCompilado& t = compilado(texto);
    QString r = t.literais.front();
    for (size_t k = 0; k < t.expressoes.size(); ++k) {
        r += avaliar(t.expressoes[k], o, c);
        r += t.literais[qsizetype(k) + 1];
    }
    return r;
}

// The fixed flag comes first, so the condition of a band switched off is not evaluated and cannot
// raise an error. The condition gets no object, hence no mask: a number zero comes out as "0",
// which falso knows.
bool Montagem::visivel(const Banda* b, const Contexto& c) const
{
    if (!b->visivel) return false;
    return b->visivelSe.isEmpty() || !falso(resolverTexto(b->visivelSe, nullptr, c));
}

bool Montagem::visivel(const Objeto& o, const Contexto& c) const
{
    if (!o.visivel) return false;
    return o.visivelSe.isEmpty() || !falso(resolverTexto(o.visivelSe, nullptr, c));
}

bool Montagem::naPagina(const Banda* b, int pagina) const
{
    switch (b->paginas) {
    case PaginasBanda::Primeira: return pagina == 1;
    case PaginasBanda::Seguintes: return pagina > 1;
    case PaginasBanda::Todas: break;
    }
    return true;
}

// Lowest height body bands may reach on the current page. Footers are counted by page and fixed
// flag, as in fecharPagina; their visivel_se is left out, so the room does not change with the row
// being printed. The two tests must stay alike, or the body would run into the footers.
double Montagem::limite() const
{
    double rodapes = 0;
    const int pagina = int(doc_.paginas.size());
    for (const Banda* r : rodapes_)
        if (naPagina(r, pagina) && r->visivel) rodapes += r->altura;
    return m_.pagina.height() - m_.margens.bottom() - rodapes;
}

// Breaks each visible growing text of the band into lines, in millimetres of height. An empty
// result tells colocar that the band has a fixed height; a text that came out empty still gets an
// entry, with no lines.
std::vector<Fatia> Montagem::medir(const Banda* b, const Contexto& c) const
{
    std::vector<Fatia> fatias;
    for (const Objeto& o : b->objetos) {
        if (!o.cresce || !visivel(o, c)) continue;
        Fatia f;
        f.objeto = &o;
        const QFont fonte = fonteEmPontos(o.fonte.isEmpty() ? m_.fonte : o.fonte, o.tamanho > 0 ? o.tamanho : m_.tamanho,
                                          o.negrito, o.italico, kPontosPorMmMedida);
        const QFontMetricsF medida(fonte);
        f.alturaLinha = medida.lineSpacing() / kPontosPorMmMedida;
        // a little narrower than the box, so a device that measures a shade wider still keeps each line inside
        const double largura = std::max(1.0, o.ret.width() * kPontosPorMmMedida * 0.97);
        const QString texto = normalizarQuebras(o.literal ? o.conteudo : resolverTexto(o.conteudo, &o, c));
        for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
            if (paragrafo.trimmed().isEmpty()) {
                // Blank lines inside the text are kept as lines, so paragraphs stay apart.
                f.linhas << QString();
                continue;
            }
            QTextLayout layout(paragrafo, fonte);
            QTextOption opcao;
            // Breaks between words, but cuts a word wider than the box instead of letting it run
            // out.
            opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opcao);
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                // The width must be set before the line's start and length are read, and the next
                // createLine goes on from where this line ended.
                l.setLineWidth(largura);
                QString linha = paragrafo.mid(l.textStart(), l.textLength());
                while (!linha.isEmpty() && linha.back().isSpace()) linha.chop(1);
                f.linhas << linha;
            }
            layout.endLayout();
        }
        // an empty text keeps the box it was drawn with
        while (!f.linhas.isEmpty() && f.linhas.back().isEmpty()) f.linhas.removeLast();
        fatias.push_back(std::move(f));
    }
    return fatias;
}

// Adds the band's visible objects to the last page, with the band's top at y. parte is null for a
// band of fixed height; otherwise it tells how many lines of each growing text go on this page. It
// checks no room and does not move y_, both of which are left to the caller.
void Montagem::desenhar(const Banda* b, const Contexto& c, double y, const Parte* parte)
{
    auto& pagina = doc_.paginas.back();
    const double alturaParte = parte ? parte->altura : b->altura;
    // Notes the row for the page sums. Later parts of a split band are left out, or the row would
    // count once per page; group and child bands are left out because they repeat a row already
    // counted.
    if ((b->tipo == TipoBanda::Dados || b->tipo == TipoBanda::Detalhe) && c.mestre && c.linha >= 0
        && (!parte || parte->primeira)) {
        // Also creates empty entries for pages on which no row began, which keeps the index equal
        // to the page number less one.
        linhasPorPagina_.resize(doc_.paginas.size());
        linhasPorPagina_.back().emplace_back(c.mestre, c.linha);
    }
    for (const Objeto& o : b->objetos) {
        if (!visivel(o, c)) continue;
        const bool primeira = !parte || parte->primeira;
        // On a continuation page the fixed objects were already printed with the first part.
        if (!primeira && !o.cresce && !o.estica) continue;
        Operacao op;
        op.tipo = o.tipo;
        op.ret = o.ret.translated(m_.margens.left(), y);
        // A continued text begins at the top of its part, without the offset it had in the band.
        if (!primeira) op.ret.moveTop(y);
        // A stretching object runs to the bottom of the part: with its top 1 mm down in a part 20
        // mm high, it is 19 mm high.
        if (o.estica) op.ret.setHeight(std::max(0.0, alturaParte - (op.ret.top() - y)));
        op.alinhamento = o.alinhamento;
        op.fonte = o.fonte.isEmpty() ? m_.fonte : o.fonte;
        op.tamanho = o.tamanho > 0 ? o.tamanho : m_.tamanho;
        op.negrito = o.negrito;
        op.italico = o.italico;
        op.borda = o.borda;
        op.espessura = o.espessura;
        switch (o.tipo) {
        case TipoObjeto::Texto:
            if (o.cresce && parte) {
                const std::pair<const Fatia*, int>* minha = nullptr;
                for (const auto& l : parte->linhas)
                    if (l.first->objeto == &o) minha = &l;
                if (!minha) continue;
                const Fatia& f = *minha->first;
                // The breaks found by medir travel in the text as line feeds, and pintarPagina
                // splits at them again.
                op.texto = f.linhas.mid(f.proxima, minha->second).join(QLatin1Char('\n'));
                op.alturaLinha = f.alturaLinha;
                // The first part is at least as high as the box in the template; later parts take
                // the height of their lines.
                if (!o.estica) op.ret.setHeight(std::max(o.ret.height() * (primeira ? 1 : 0), minha->second * f.alturaLinha));
            } else {
                // A text of fixed size goes out unbroken and is wrapped when painted.
                op.texto = normalizarQuebras(o.literal ? o.conteudo : resolverTexto(o.conteudo, &o, c));
            }
            break;
        case TipoObjeto::Linha:
        case TipoObjeto::Retangulo: break;
        case TipoObjeto::Imagem:
            // The first source that is present decides: an image set on the object, then a file
            // beside the template, then a dataset field.
            if (!o.imagem.isNull()) op.imagem = o.imagem;
            else if (!o.arquivo.isEmpty()) op.imagem.load(QDir(m_.pasta).filePath(o.arquivo));
            else if (!o.conteudo.trimmed().isEmpty()) {
                // The brackets are stripped and the field read directly, because evaluating the
                // content as text would decode the image bytes as UTF-8.
                const QString ref = o.conteudo.trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                op.imagem.loadFromData(valor(expressaoCampo(ref), c).toByteArray());
            }
            break;
        case TipoObjeto::CodigoBarras: {
            // Resolved without the object, so a mask on it does not change the figures in the
            // code.
            const QString dados = (o.literal ? o.conteudo : resolverTexto(o.conteudo, nullptr, c)).trimmed();
            // An empty value leaves the barcode out instead of raising an error; the continue goes
            // on to the next object.
            if (dados.isEmpty()) continue;
            try {
                op.barras = gerarBarras(o.simbologia, dados);
            } catch (const ErroCodigoBarras& e) {
                throw ErroRelatorio(QString::fromStdString(e.what()));
            }
            break;
        }
        }
        pagina.push_back(std::move(op));
    }
}

// Draws the footers of the last page, so it must run before the next page is added. c is the
// context of the band that caused the break, and the footers' fields are read from its row.
void Montagem::fecharPagina(const Contexto& c)
{
    Contexto cp = c;
    cp.pagina = int(doc_.paginas.size());
    // the page's footers stack up from the bottom margin, in template order
    double y = m_.pagina.height() - m_.margens.bottom();
    // The first pass collects the footers to find where the stack begins, the second draws them.
    // On a 297 mm page with a 10 mm margin, footers of 5 and 8 mm start at 274 and 279.
    std::vector<const Banda*> daPagina;
    for (const Banda* r : rodapes_)
        if (naPagina(r, cp.pagina) && r->visivel) daPagina.push_back(r), y -= r->altura;
    for (const Banda* r : daPagina) {
        // A footer hidden by its condition still takes its height, in agreement with limite().
        if (visivel(r, cp)) desenhar(r, cp, y);
        y += r->altura;
    }
}

// Closes the page before it and opens a new one: titles on page 1, then headers, then the repeated
// data header. The order matters, because fecharPagina takes the last page to be the one that
// ends.
void Montagem::novaPagina(const Contexto& c)
{
    if (!doc_.paginas.empty()) fecharPagina(c);
    doc_.paginas.emplace_back();
    // tamanhos and margens run parallel to paginas, one entry for each page.
    doc_.tamanhos.push_back(m_.pagina);
    doc_.margens.push_back(m_.margens);
    y_ = m_.margens.top();
    Contexto cp = c;  // the headers of the page being opened
    cp.pagina = int(doc_.paginas.size());
    // The titles open the report above the first page's headers.
    if (cp.pagina == 1)
        for (const Banda* t : titulos_)
            if (visivel(t, cp)) {
                desenhar(t, cp, y_);
                y_ += t->altura;
            }
    for (const Banda* h : cabecalhos_)
        if (naPagina(h, cp.pagina) && visivel(h, cp)) {
            desenhar(h, cp, y_);
            y_ += h->altura;
        }
    // Null while the section's header is placed for the first time, so a break at that moment does
    // not print it twice.
    if (repetir_ && visivel(repetir_, cp)) {
        desenhar(repetir_, cp, y_);
        y_ += repetir_->altura;
    }
    inicioPagina_ = y_;
}

// Places one band and moves y_ below it, opening pages as needed. A null band is accepted, which
// lets executar pass a section's missing header or footer. Bands without growing texts go whole;
// the others are split between lines.
void Montagem::colocar(const Banda* b, const Contexto& c)
{
    if (!b || !visivel(b, c)) return;
    std::vector<Fatia> fatias = medir(b, c);
    if (fatias.empty()) {
        // A band taller than the free page still goes on a fresh page rather than looping forever.
        if (y_ + b->altura > limite() + 1e-6 && y_ > inicioPagina_ + 1e-6)
            novaPagina(c);
        // Taken after the possible break, so that the band carries the number of the page it lands
        // on.
        Contexto cp = c;
        cp.pagina = int(doc_.paginas.size());
        desenhar(b, cp, y_);
        y_ += b->altura;
        return;
    }
    // The fixed objects go with the first part; the growing texts continue on the next pages.
    double fixos = 0;
    for (const Objeto& o : b->objetos)
        if (!o.cresce && !o.estica) fixos = std::max(fixos, o.ret.bottom());
    Parte parte;
    // Each round either places all that is left and returns, places a part and opens a page, or
    // opens a page first because nothing fits.
    for (;;) {
        Contexto cp = c;
        cp.pagina = int(doc_.paginas.size());
        const double livre = limite() - y_;
        // The height still needed: a text 1 mm down with 10 lines of 4 mm asks for 41 mm, while
        // the first part never takes less than the band's own height.
        double precisa = parte.primeira ? b->altura : 0;
        for (const Fatia& f : fatias)
            precisa = std::max(precisa, (parte.primeira ? f.objeto->ret.top() : 0) + f.restantes() * f.alturaLinha);
        parte.linhas.clear();
        // The small tolerance keeps rounding in the added heights from pushing out a band that
        // fits exactly.
        if (precisa <= livre + 1e-6) {
            parte.altura = precisa;
            for (const Fatia& f : fatias) parte.linhas.emplace_back(&f, f.restantes());
            desenhar(b, cp, y_, &parte);
            y_ += precisa;
            return;
        }
        // The first part has to hold the fixed objects whole, as they are not split, and one line
        // of each text that has lines left.
        bool cabeUmaLinha = !parte.primeira || fixos <= livre + 1e-6;
        for (const Fatia& f : fatias)
            if (f.restantes() > 0 &&
                (parte.primeira ? f.objeto->ret.top() : 0) + f.alturaLinha > livre + 1e-6)
                cabeUmaLinha = false;
        // On a page with nothing below its headers a new page would give no more room, so the part
        // is placed as it is. Without this test the loop would not end.
        if (!cabeUmaLinha && y_ > inicioPagina_ + 1e-6) {
            novaPagina(c);
            continue;
        }
        // What fits here (at least a line each, so a page smaller than a line still moves on).
        parte.altura = std::max(0.0, livre);
        for (const Fatia& f : fatias) {
            const double topo = parte.primeira ? f.objeto->ret.top() : 0;
            // With 10.5 mm free and a text 1 mm down, lines of 4 mm give 9.5 / 4, so two fit. The
            // min() that follows lowers the count to 0 for a text already finished.
            const int cabem = std::clamp(int((livre - topo + 1e-6) / f.alturaLinha), 1, std::max(1, f.restantes()));
            parte.linhas.emplace_back(&f, std::min(cabem, f.restantes()));
        }
        desenhar(b, cp, y_, &parte);
        bool resta = false;
        for (size_t i = 0; i < fatias.size(); ++i) {
            // Moved on after drawing, since desenhar reads the lines from proxima.
            fatias[i].proxima += parte.linhas[i].second;
            resta = resta || fatias[i].restantes() > 0;
        }
        if (!resta) {
            // Reached when the minimum of one line finished the texts although the free room was
            // smaller than the height needed.
            y_ += parte.altura;
            return;
        }
        novaPagina(c);
        parte.primeira = false;
    }
}
// The detail rows whose link field equals the master row's, in their own
// order; [Line] counts them from 1 under each master row.
void Montagem::colocarDetalhe(const Banda* b, const Dataset* mestre, int linhaMestre)
{
    // Looked up again for each master row and searched from start to end, so the detail rows need
    // no order of their own.
    const Dataset* ds = d_.achar(b->dataset);
    if (!ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + b->dataset);
    const int id = ds->indice(b->campoDetalhe);
    const int im = mestre->indice(b->campoMestre);
    if (id < 0 || im < 0)
        throw ErroRelatorio(QStringLiteral("Campo de ligação desconhecido no relatório: %1=%2")
                                .arg(b->campoDetalhe, b->campoMestre));
    // Keys are compared as text, so a number 5 in one dataset matches "5" in the other.
    const QString chave = mestre->linhas[size_t(linhaMestre)].value(im).toString();
    int n = 0;
    for (int r = 0; r < int(ds->linhas.size()); ++r) {
        if (ds->linhas[size_t(r)].value(id).toString() != chave) continue;
        Contexto c;
        c.mestre = ds;
        c.linha = r;
        // Chosen so that [Line] comes out right: if rows 2 and 5 match, inicio is 2 and then 4,
        // and linha - inicio + 1 gives 1 and 2.
        c.inicio = r - n++;
        c.fim = r + 1;
        // Lets the detail band print fields of its master's current row.
        c.pai = mestre;
        c.linhaPai = linhaMestre;
        colocar(b, c);
    }
}

// Sorts the bands, opens the first page, prints the sections one after the other, then the
// summary, and closes the last page. Page counts are filled in at the end.
Documento Montagem::executar()
{
    for (const Banda& b : m_.bandas) {
        switch (b.tipo) {
        case TipoBanda::Titulo: titulos_.push_back(&b); break;
        case TipoBanda::Cabecalho: cabecalhos_.push_back(&b); break;
        case TipoBanda::Rodape: rodapes_.push_back(&b); break;
        case TipoBanda::Sumario: sumario_ = &b; break;
        case TipoBanda::CabecalhoDados:
        case TipoBanda::Grupo:
            // A header, group or data band that comes after a data band opens the next section;
            // until then they gather in the same one. Template order therefore decides which data
            // band a header or group belongs to.
            if (secoes_.empty() || secoes_.back().dados) secoes_.emplace_back();
            if (b.tipo == TipoBanda::Grupo) secoes_.back().grupos.push_back(&b);
            else secoes_.back().cabecalho = &b;
            break;
        case TipoBanda::Dados:
            if (secoes_.empty() || secoes_.back().dados) secoes_.emplace_back();
            secoes_.back().dados = &b;
            break;
        case TipoBanda::Detalhe:
        case TipoBanda::Filho:
            // Details and footers join the section of the data band before them, so there must be
            // one.
            if (secoes_.empty() || !secoes_.back().dados)
                throw ErroRelatorio(QStringLiteral("Banda de detalhe antes da banda de dados."));
            secoes_.back().detalhes.push_back(&b);
            break;
        case TipoBanda::RodapeGrupo:
        case TipoBanda::RodapeDados:
            if (secoes_.empty() || !secoes_.back().dados)
                throw ErroRelatorio(QStringLiteral("Rodapé de grupo ou de dados antes da banda de dados."));
            if (b.tipo == TipoBanda::RodapeGrupo) secoes_.back().rodapesGrupo.push_back(&b);
            else secoes_.back().rodape = &b;
            break;
        }
    }
    doc_.pagina = m_.pagina;
    Contexto geral;
    // Opened before any section, so a report without data still has one page with its titles and
    // headers.
    novaPagina(geral);
    for (const Secao& s : secoes_) {
        if (!s.dados) continue;
        const Dataset* ds = d_.achar(s.dados->dataset);
        if (!ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + s.dados->dataset);
        const int n = int(ds->linhas.size());
        // linha stays at -1 for the section's header, whose fields then come from the first row.
        Contexto c;
        c.mestre = ds;
        c.inicio = 0;
        c.fim = n;
        colocar(s.cabecalho, c);
        // Set after the header was placed, so it repeats from the next page on. Its condition is
        // evaluated once, with the whole section as context, and again by novaPagina on each page.
        repetir_ = s.cabecalho && s.cabecalho->repete && visivel(s.cabecalho, c) ? s.cabecalho : nullptr;
        const size_t niveis = s.grupos.size();
        std::vector<QString> chaves(niveis);
        std::vector<int> inicioGrupo(niveis, 0);
        // The key of a group is the text its condition gives for that row; two rows belong
        // together while the text is the same. Rows are taken as they come, so a dataset not
        // ordered by the key opens the same group again.
        auto chave = [&](size_t nivel, int linha) {
            Contexto cl = c;
            cl.linha = linha;
            return resolverTexto(s.grupos[nivel]->condicao, nullptr, cl);
        };
        auto fecharGrupos = [&](size_t desde, int fimLinhas) {
            // Runs from the innermost group outwards, down to and including desde. The decrement
            // inside the test is what makes an unsigned counter stop at 0.
            for (size_t k = niveis; k-- > desde;) {
                if (k >= s.rodapesGrupo.size()) continue;
                Contexto cg = c;
                cg.inicio = inicioGrupo[k];
                cg.fim = fimLinhas;
                // The footer prints with the last row of the group it closes, not with the row
                // that caused the change.
                cg.linha = fimLinhas - 1;
                colocar(s.rodapesGrupo[k], cg);
            }
        };
        for (int r = 0; r < n; ++r) {
            // The value niveis means that no group changed. Otherwise mudou is the outermost level
            // that did, and the levels inside it start again even if their own keys are equal.
            size_t mudou = niveis;
            for (size_t k = 0; k < niveis; ++k)
                if (r == 0 || chave(k, r) != chaves[k]) {
                    mudou = k;
                    break;
                }
            if (mudou < niveis) {
                // Uses the old inicioGrupo values, so it has to run before the loop below replaces
                // them.
                if (r > 0) fecharGrupos(mudou, r);
                for (size_t k = mudou; k < niveis; ++k) {
                    chaves[k] = chave(k, r);
                    inicioGrupo[k] = r;
                    // Looks ahead for the end of the group, so its header can already print
                    // COUNT() and sums. For the keys A, A, B the group opened at row 0 gets fim 2.
                    int fimGrupo = r + 1;
                    while (fimGrupo < n) {
                        bool igual = true;
                        // Outer keys are compared too: an inner key that stays the same across a
                        // change of the outer group still ends there. The entries up to k are
                        // already those of the new group.
                        for (size_t j = 0; j <= k && igual; ++j) igual = chave(j, fimGrupo) == chaves[j];
                        if (!igual) break;
                        ++fimGrupo;
                    }
                    Contexto cg = c;
                    cg.linha = r;
                    cg.inicio = r;
                    cg.fim = fimGrupo;
                    colocar(s.grupos[k], cg);
                }
            }
            Contexto cl = c;
            cl.linha = r;
            // Data rows see the whole dataset as their range, so [Line] runs on through the
            // groups.
            cl.inicio = 0;
            cl.fim = n;
            colocar(s.dados, cl);
            for (const Banda* d : s.detalhes) {
                // a child band goes on with the same row; a detail band brings the rows linked to it
                if (d->tipo == TipoBanda::Filho) colocar(d, cl);
                else colocarDetalhe(d, ds, r);
            }
        }
        if (n > 0) fecharGrupos(0, n);
        // Cleared before the footer, so a page opened for it does not repeat the data header.
        repetir_ = nullptr;
        Contexto cf = c;
        // The last row; for an empty dataset it is -1, and fields of that dataset then print as
        // nothing.
        cf.linha = n - 1;
        colocar(s.rodape, cf);
    }
    // The summary gets the whole dataset of the first section as its context, so COUNT() there
    // counts those rows.
    if (sumario_) {
        Contexto cs;
        if (!secoes_.empty() && secoes_.front().dados) {
            cs.mestre = d_.achar(secoes_.front().dados->dataset);
            cs.fim = cs.mestre ? int(cs.mestre->linhas.size()) : 0;
            cs.linha = cs.fim - 1;
        }
        colocar(sumario_, cs);
    }
    // novaPagina closes the page before the one it opens, so the last page is closed here. It has
    // to come before the count, as the footers may hold [Pages] too.
    fecharPagina(geral);
    const QString total = QString::number(doc_.paginas.size());
    for (auto& pagina : doc_.paginas)
        for (auto& op : pagina)
            if (op.tipo == TipoObjeto::Texto) op.texto.replace(marcaPaginas, total);
    // doc_ is a member, so without the move every page would be copied.
    return std::move(doc_);
}

}  // namespace

Documento montar(const Modelo& modelo, const Dados& dados)
{
    return Montagem(modelo, dados).executar();
}

// Pages without an entry of their own use the document's general size.
QSizeF Documento::tamanho(int p) const
{
    return p >= 0 && p < int(tamanhos.size()) ? tamanhos[size_t(p)] : pagina;
}

// An empty target takes over the whole source, its general page size included.
void anexar(Documento& destino, Documento origem)
{
    if (destino.paginas.empty()) {
        destino = std::move(origem);
        return;
    }
    for (int i = 0; i < int(origem.paginas.size()); ++i) {
        // Read through tamanho() so that a page relying on the source's general size keeps it,
        // since the target's may differ.
        destino.tamanhos.push_back(origem.tamanho(i));
        destino.margens.push_back(i < int(origem.margens.size()) ? origem.margens[size_t(i)] : QMarginsF());
        destino.paginas.push_back(std::move(origem.paginas[size_t(i)]));
    }
}

// Moves what is already laid out instead of laying it out again: from a left margin of 10 to 15,
// everything goes 5 mm to the right, with the same line breaks. Setting the same margins twice
// moves nothing the second time.
void definirMargens(Documento& doc, int pagina, const QMarginsF& margens)
{
    if (pagina < 0 || pagina >= int(doc.paginas.size())) return;
    // Gives the page an entry if it had none; the missing margin counts as zero.
    doc.margens.resize(doc.paginas.size());
    const QMarginsF antes = doc.margens[size_t(pagina)];
    const double dx = margens.left() - antes.left(), dy = margens.top() - antes.top();
    for (Operacao& op : doc.paginas[size_t(pagina)]) op.ret.translate(dx, dy);
    doc.margens[size_t(pagina)] = margens;
}

// Paints one page on whatever device p draws on, with pontosPorMm as the scale from millimetres. A
// page number out of range paints nothing. The painter is not saved and restored, so pen, brush
// and font stay changed afterwards.
void pintarPagina(QPainter& p, const Documento& doc, int pagina, double pontosPorMm)
{
    if (pagina < 0 || pagina >= int(doc.paginas.size())) return;
    const double k = pontosPorMm;
    auto emPontos = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    for (const Operacao& op : doc.paginas[size_t(pagina)]) {
        const QRectF r = emPontos(op.ret);
        switch (op.tipo) {
        case TipoObjeto::Texto: {
            p.setFont(fonteEmPontos(op.fonte, op.tamanho, op.negrito, op.italico, k));
            p.setPen(Qt::black);
            // Set by medir for the growing texts; other texts take the branch that wraps them
            // within their box.
            if (op.alturaLinha > 0) {
                // lines broken by the layout: one under the other, never wrapped again
                const double h = op.alturaLinha * k;
                const int horizontal = op.alinhamento & Qt::AlignHorizontal_Mask;
                const QStringList linhas = op.texto.split(QLatin1Char('\n'));
                double y = r.y();
                // lines that leave room in their box sit in its middle when the object asks for it
                if ((op.alinhamento & Qt::AlignVCenter) && linhas.size() * h < r.height())
                    y += (r.height() - linhas.size() * h) / 2;
                for (const QString& linha : linhas) {
                    // Clipping is off because a line may come out slightly wider or higher on this
                    // device than it was measured.
                    p.drawText(QRectF(r.x(), y, r.width(), h), horizontal | Qt::AlignTop | Qt::TextDontClip, linha);
                    y += h;
                }
            } else {
                p.drawText(r, op.alinhamento | Qt::TextWordWrap, op.texto);
            }
            if (op.borda) p.drawRect(r);
            break;
        }
        case TipoObjeto::Linha:
        case TipoObjeto::Retangulo: {
            QPen caneta(Qt::black);
            caneta.setWidthF(op.espessura * k);
            p.setPen(caneta);
            // Rectangles are outlines, so a brush set before must not fill them.
            p.setBrush(Qt::NoBrush);
            // The line is the diagonal of its box: height 0 gives a horizontal line, width 0 a
            // vertical one.
            if (op.tipo == TipoObjeto::Linha) p.drawLine(r.topLeft(), r.bottomRight());
            else p.drawRect(r);
            break;
        }
        case TipoObjeto::Imagem:
            if (!op.imagem.isNull()) p.drawImage(r, op.imagem);
            break;
        case TipoObjeto::CodigoBarras: {
            // Guards the two divisions below.
            if (op.barras.largura <= 0 || op.barras.altura <= 0) break;
            // Scaled on each axis by itself, so the bars fill the box whatever its proportions.
            const double sx = r.width() / op.barras.largura, sy = r.height() / op.barras.altura;
            // An outline would widen the bars and narrow the gaps between them.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const QRectF& b : op.barras.retangulos)
                p.drawRect(QRectF(r.x() + b.x() * sx, r.y() + b.y() * sy, b.width() * sx, b.height() * sy));
            // The border of a text is drawn with the current brush, so a black one left here would
            // cover the text of a later object.
            p.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
}

namespace {

// No page margins, because the positions painted already include those of the report.
QPageLayout layoutPagina(const QSizeF& tamanho)
{
    return QPageLayout(QPageSize(tamanho, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Paints at 300 dots per inch, the resolution medir measures at, so the lines broken by the layout
// fit when painted.
QByteArray pintarPdf(const Documento& doc, const QString& titulo)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setTitle(titulo);
        pdf.setCreator(QStringLiteral("Ombrisa"));
        // Set before begin(), which starts the first page with the layout in force.
        pdf.setPageLayout(layoutPagina(doc.tamanho(0)));
        QPainter p;
        if (!p.begin(&pdf)) throw ErroRelatorio(QStringLiteral("Não foi possível gerar o PDF."));
        const double k = 300 / 25.4;
        for (int i = 0; i < int(doc.paginas.size()); ++i) {
            if (i > 0) {
                // A new layout applies from the next page on, so it is set before newPage().
                if (doc.tamanho(i) != doc.tamanho(i - 1)) pdf.setPageLayout(layoutPagina(doc.tamanho(i)));
                pdf.newPage();
            }
            pintarPagina(p, doc, i, k);
        }
        if (!p.end()) throw ErroRelatorio(QStringLiteral("Não foi possível gerar o PDF."));
    }
    // Read after the block, once painter and writer are gone and the PDF is complete in the
    // buffer.
    return buffer.data();
}

// QSaveFile writes to a temporary file and commit() puts it in place, so a failure leaves an
// earlier file as it was.
void gravarInteiro(const QByteArray& bytes, const QString& arquivo)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar o PDF: %1 (%2)").arg(arquivo, f.errorString()));
}

// The one stored output function, created on first use and shared by definirSaida and saida.
FuncaoSaida& funcaoSaida()
{
    static FuncaoSaida f;
    return f;
}

}  // namespace

// Paints the PDF, then reads it back with qpdf to set the document properties, since QPdfWriter
// offers setters for only some of them. Errors of qpdf are raised as ErroRelatorio.
QByteArray gerarPdf(const Documento& doc, const PropriedadesPdf& propriedades)
{
    const QByteArray pdf = pintarPdf(doc, propriedades.titulo);
    try {
        QPDF q;
        // qpdf reads from these bytes as it goes and does not copy them, so pdf has to outlive q.
        q.processMemoryFile("relatorio", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // A file without an information dictionary gets a new one, made indirect as the PDF format
        // asks for this entry.
        if (!info.isDictionary()) {
            info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        const std::pair<const char*, const QString*> chaves[] = {
            {"/Title", &propriedades.titulo},     {"/Subject", &propriedades.assunto},
            {"/Keywords", &propriedades.palavrasChave}, {"/Author", &propriedades.autor},
            {"/Creator", &propriedades.criador},  {"/Producer", &propriedades.produtor}};
        // Empty properties are skipped, so what QPdfWriter wrote for them stays.
        for (const auto& [chave, valor] : chaves)
            if (!valor->isEmpty()) info.replaceKey(chave, QPDFObjectHandle::newUnicodeString(valor->toStdString()));
        QPDFWriter w(q);
        w.setOutputMemory();
        w.write();
        const auto buffer = w.getBufferSharedPointer();
        // Copies the bytes, as the buffer is released on return.
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception& e) {
        throw ErroRelatorio(QStringLiteral("Não foi possível gerar o PDF: ") + QString::fromUtf8(e.what()));
    }
}

void gravarPdf(const Documento& doc, const QString& arquivo, const PropriedadesPdf& propriedades)
{
    gravarInteiro(gerarPdf(doc, propriedades), arquivo);
}

// With a title alone the PDF is written as painted, without the pass through qpdf.
void gravarPdf(const Documento& doc, const QString& arquivo, const QString& titulo)
{
    gravarInteiro(pintarPdf(doc, titulo), arquivo);
}

void definirSaida(FuncaoSaida f) { funcaoSaida() = std::move(f); }

// Returns a reference to the stored function, so a later definirSaida shows through it. It is
// empty until one is set, and callers must test it before the call.
const FuncaoSaida& saida() { return funcaoSaida(); }

}  // namespace platform
