// The report engine: template reading, layout and painting.
#include "platform/relatorio.h"

#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace platform {

int Dataset::indice(const QString& campo) const
{
    for (int i = 0; i < campos.size(); ++i)
        if (campos[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Dataset::definir(std::vector<DefinicaoCampo> defs)
{
    definicoes = std::move(defs);
    campos.clear();
    for (const auto& d : definicoes) campos << d.nome;
    linhas.clear();
}

int Dataset::novaLinha()
{
    linhas.emplace_back(QVector<QVariant>(campos.size()));
    return int(linhas.size()) - 1;
}

void Dataset::gravar(int linha, const QString& campo, const QVariant& valor)
{
    const int i = indice(campo);
    if (i < 0) throw ErroRelatorio(QStringLiteral("Campo %1 não existe em %2").arg(campo, nome));
    QVariant v = valor;
    if (i < int(definicoes.size()) && definicoes[size_t(i)].tipo == TipoCampo::Texto &&
        definicoes[size_t(i)].tamanho > 0) {
        const QString t = valor.toString();
        v = t.left(definicoes[size_t(i)].tamanho);
    }
    linhas.at(size_t(linha))[i] = v;
}

QVariant Dataset::valor(int linha, const QString& campo) const
{
    const int i = indice(campo);
    if (i < 0 || linha < 0 || linha >= int(linhas.size())) return {};
    return linhas[size_t(linha)][i];
}

const Dataset* Dados::achar(const QString& nome) const
{
    for (const auto& d : datasets)
        if (d.nome.compare(nome, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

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

double numero(const QXmlStreamAttributes& a, const char* nome, double padrao)
{
    const QString v = a.value(QLatin1String(nome)).toString().trimmed();
    if (v.isEmpty()) return padrao;
    bool ok = false;
    const double d = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) throw ErroRelatorio(QStringLiteral("Valor inválido no atributo %1: %2").arg(QLatin1String(nome), v));
    return d;
}

bool sim(const QXmlStreamAttributes& a, const char* nome)
{
    const QString v = a.value(QLatin1String(nome)).toString().trimmed().toLower();
    return v == QLatin1String("sim") || v == QLatin1String("1") || v == QLatin1String("true");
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
    if (o.tipo == TipoObjeto::CodigoBarras)
        try {
            o.simbologia = simbologiaPorNome(a.value(QLatin1String("tipo")).toString());
        } catch (const ErroCodigoBarras& e) {
            throw ErroRelatorio(QString::fromStdString(e.what()));
        }
    o.conteudo = x.readElementText(QXmlStreamReader::IncludeChildElements);
    return o;
}

}  // namespace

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
        if ((banda.tipo == TipoBanda::Dados || banda.tipo == TipoBanda::Detalhe) && banda.dataset.isEmpty())
            throw ErroRelatorio(QStringLiteral("Banda de dados sem dataset."));
        if (banda.tipo == TipoBanda::Detalhe) {
            const QString ligacao = b.value(QLatin1String("ligacao")).toString();
            const int igual = int(ligacao.indexOf(QLatin1Char('=')));
            banda.campoDetalhe = (igual < 0 ? ligacao : ligacao.left(igual)).trimmed();
            banda.campoMestre = (igual < 0 ? ligacao : ligacao.mid(igual + 1)).trimmed();
            if (banda.campoDetalhe.isEmpty() || banda.campoMestre.isEmpty())
                throw ErroRelatorio(QStringLiteral("Banda de detalhe sem ligação com o mestre."));
        }
        while (x.readNextStartElement()) banda.objetos.push_back(lerObjeto(x));
        m.bandas.push_back(std::move(banda));
    }
    if (x.hasError())
        throw ErroRelatorio(QStringLiteral("Modelo de relatório inválido (linha %1): %2")
                                .arg(x.lineNumber())
                                .arg(x.errorString()));
    return m;
}

Modelo carregarModelo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroRelatorio(QStringLiteral("Não foi possível abrir o modelo de relatório: ") + arquivo);
    try {
        return lerModelo(f.readAll(), QFileInfo(arquivo).absolutePath());
    } catch (const ErroRelatorio& e) {
        throw ErroRelatorio(arquivo + QStringLiteral(": ") + e.texto());
    }
}

QString caminhoModelo(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(n);
    const QString relativo = (fi.path() == QLatin1String(".") ? QString() : fi.path() + QLatin1Char('/')) +
                             fi.completeBaseName() + QStringLiteral(".xml");
    return mapearCaminho(relativo);
}

Modelo abrirModelo(const QString& nome, SemModelo semModelo, const std::function<Modelo()>& layoutProprio)
{
    const QString arquivo = caminhoModelo(nome);
    if (QFileInfo::exists(arquivo)) return carregarModelo(arquivo);
    switch (semModelo) {
    case SemModelo::RelatorioVazio: return Modelo{};
    case SemModelo::LayoutProprio:
        if (layoutProprio) return layoutProprio();
        return Modelo{};
    case SemModelo::Erro: break;
    }
    throw ErroRelatorio(QStringLiteral("Arquivo de relatório não encontrado: ") + nome);
}

namespace {

const QChar marcaPaginas(0xE000);  // stands for the page count until the layout ends

struct Secao {
    std::vector<const Banda*> grupos;
    const Banda* cabecalho = nullptr;
    const Banda* dados = nullptr;
    std::vector<const Banda*> detalhes;      // printed under each row of dados
    std::vector<const Banda*> rodapesGrupo;  // paired with grupos by order
    const Banda* rodape = nullptr;
};

// Where expressions are evaluated: the master row and the rows an aggregate covers.
struct Contexto {
    const Dataset* mestre = nullptr;
    int linha = -1;
    const Dataset* pai = nullptr;  // a detail band's master and its current row
    int linhaPai = -1;
    int inicio = 0, fim = 0;
    int pagina = 1;
};

class Montagem {
public:
    Montagem(const Modelo& m, const Dados& d) : m_(m), d_(d) {}

    Documento executar();

private:
    QString avaliar(const QString& expr, const Objeto* o, const Contexto& c) const;
    QString resolverTexto(const QString& texto, const Objeto* o, const Contexto& c) const;
    QString formatar(const QVariant& v, const Objeto* o) const;
    QVariant campo(const QString& ref, const Contexto& c) const;
    void colocar(const Banda* b, const Contexto& c);
    void novaPagina(const Contexto& c);
    void fecharPagina(const Contexto& c);
    void desenhar(const Banda* b, const Contexto& c, double y);
    void colocarDetalhe(const Banda* b, const Dataset* mestre, int linhaMestre);

    const Modelo& m_;
    const Dados& d_;
    Documento doc_;
    double y_ = 0;
    double inicioPagina_ = 0;
    const Banda* titulo_ = nullptr;
    const Banda* cabecalho_ = nullptr;
    const Banda* rodape_ = nullptr;
    const Banda* sumario_ = nullptr;
    std::vector<Secao> secoes_;
};

QVariant Montagem::campo(const QString& ref, const Contexto& c) const
{
    const int ponto = int(ref.indexOf(QLatin1Char('.')));
    if (ponto < 0) throw ErroRelatorio(QStringLiteral("Expressão desconhecida no relatório: [%1]").arg(ref));
    const QString nomeDs = ref.left(ponto).trimmed();
    const QString nomeCampo = ref.mid(ponto + 1).trimmed();
    const Dataset* ds = d_.achar(nomeDs);
    if (!ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + nomeDs);
    const int i = ds->indice(nomeCampo);
    if (i < 0) throw ErroRelatorio(QStringLiteral("Campo desconhecido no relatório: %1.%2").arg(nomeDs, nomeCampo));
    int linha = 0;
    if (ds == c.mestre) linha = c.linha < 0 ? c.inicio : c.linha;
    else if (ds == c.pai) linha = c.linhaPai;
    if (linha < 0 || linha >= int(ds->linhas.size())) return {};
    return ds->linhas[size_t(linha)].value(i);
}

QString Montagem::formatar(const QVariant& v, const Objeto* o) const
{
    if (!v.isValid() || v.isNull()) return {};
    QString mascara = o ? o->mascara : QString();
    if (mascara.startsWith(QLatin1Char('$'))) mascara = d_.variaveis.value(mascara.mid(1));
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatarMascara(v.toDouble(), mascara, d_.milhar, d_.decimal);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return mascara.isEmpty() ? v.toString() : formatarMascara(v.toDouble(), mascara, d_.milhar, d_.decimal);
    case QMetaType::QDate:
        return v.toDate().toString(mascara.isEmpty() ? QStringLiteral("dd/MM/yyyy") : mascara);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(mascara.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : mascara);
    case QMetaType::QTime:
        return v.toTime().toString(mascara.isEmpty() ? QStringLiteral("hh:mm:ss") : mascara);
    default:
        return v.toString();
    }
}

QString Montagem::avaliar(const QString& expr, const Objeto* o, const Contexto& c) const
{
    const QString e = expr.trimmed();
    if (e.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0) return QString::number(c.pagina);
    if (e.compare(QLatin1String("Pages"), Qt::CaseInsensitive) == 0) return QString(marcaPaginas);
    if (e.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return d_.agora.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (e.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return d_.agora.time().toString(QStringLiteral("hh:mm:ss"));
    if (e.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0) return QString::number(c.linha - c.inicio + 1);
    static const QRegularExpression agregado(QStringLiteral("^(SUM|COUNT)\\s*\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = agregado.match(e);
    if (m.hasMatch()) {
        const bool soma = m.captured(1).compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        const QString arg = m.captured(2).trimmed();
        if (!soma) return QString::number(c.mestre ? c.fim - c.inicio : 0);
        const int ponto = int(arg.indexOf(QLatin1Char('.')));
        const Dataset* ds = d_.achar(arg.left(ponto));
        if (ponto < 0 || !ds) throw ErroRelatorio(QStringLiteral("Expressão desconhecida no relatório: [%1]").arg(e));
        const int i = ds->indice(arg.mid(ponto + 1));
        if (i < 0) throw ErroRelatorio(QStringLiteral("Campo desconhecido no relatório: ") + arg);
        int ini = 0, fim = int(ds->linhas.size());
        if (ds == c.mestre) ini = c.inicio, fim = c.fim;
        double total = 0;
        for (int r = ini; r < fim; ++r) total += ds->linhas[size_t(r)].value(i).toDouble();
        return formatar(QVariant(total), o);
    }
    return formatar(campo(e, c), o);
}

QString Montagem::resolverTexto(const QString& texto, const Objeto* o, const Contexto& c) const
{
    QString r;
    int i = 0;
    while (i < texto.size()) {
        const int a = int(texto.indexOf(QLatin1Char('['), i));
        if (a < 0) break;
        const int f = int(texto.indexOf(QLatin1Char(']'), a));
        if (f < 0) break;
        r += texto.mid(i, a - i);
        r += avaliar(texto.mid(a + 1, f - a - 1), o, c);
        i = f + 1;
    }
    r += texto.mid(i);
    return r;
}

void Montagem::desenhar(const Banda* b, const Contexto& c, double y)
{
    auto& pagina = doc_.paginas.back();
    for (const Objeto& o : b->objetos) {
        Operacao op;
        op.tipo = o.tipo;
        op.ret = o.ret.translated(m_.margens.left(), y);
        op.alinhamento = o.alinhamento;
        op.fonte = o.fonte.isEmpty() ? m_.fonte : o.fonte;
        op.tamanho = o.tamanho > 0 ? o.tamanho : m_.tamanho;
        op.negrito = o.negrito;
        op.italico = o.italico;
        op.borda = o.borda;
        op.espessura = o.espessura;
        switch (o.tipo) {
        case TipoObjeto::Texto: op.texto = resolverTexto(o.conteudo, &o, c); break;
        case TipoObjeto::Linha:
        case TipoObjeto::Retangulo: break;
        case TipoObjeto::Imagem:
            if (!o.imagem.isNull()) op.imagem = o.imagem;
            else if (!o.arquivo.isEmpty()) op.imagem.load(QDir(m_.pasta).filePath(o.arquivo));
            else if (!o.conteudo.trimmed().isEmpty()) {
                const QString ref = o.conteudo.trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                op.imagem.loadFromData(campo(ref, c).toByteArray());
            }
            break;
        case TipoObjeto::CodigoBarras: {
            const QString dados = resolverTexto(o.conteudo, nullptr, c).trimmed();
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

void Montagem::fecharPagina(const Contexto& c)
{
    if (!rodape_) return;
    Contexto cp = c;
    cp.pagina = int(doc_.paginas.size());
    desenhar(rodape_, cp, m_.pagina.height() - m_.margens.bottom() - rodape_->altura);
}

void Montagem::novaPagina(const Contexto& c)
{
    if (!doc_.paginas.empty()) fecharPagina(c);
    doc_.paginas.emplace_back();
    y_ = m_.margens.top();
    // The title opens the report above the first page's header.
    if (doc_.paginas.size() == 1 && titulo_) {
        desenhar(titulo_, c, y_);
        y_ += titulo_->altura;
    }
    if (cabecalho_) {
        Contexto cp = c;  // the header of the page being opened
        cp.pagina = int(doc_.paginas.size());
        desenhar(cabecalho_, cp, y_);
        y_ += cabecalho_->altura;
    }
    inicioPagina_ = y_;
}

void Montagem::colocar(const Banda* b, const Contexto& c)
{
    if (!b) return;
    const double limite = m_.pagina.height() - m_.margens.bottom() - (rodape_ ? rodape_->altura : 0);
    // A band taller than the free page still goes on a fresh page rather than looping forever.
    if (y_ + b->altura > limite + 1e-6 && y_ > inicioPagina_ + 1e-6)
        novaPagina(c);
    Contexto cp = c;
    cp.pagina = int(doc_.paginas.size());
    desenhar(b, cp, y_);
    y_ += b->altura;
}

// The detail rows whose link field equals the master row's, in their own
// order; [Line] counts them from 1 under each master row.
void Montagem::colocarDetalhe(const Banda* b, const Dataset* mestre, int linhaMestre)
{
    const Dataset* ds = d_.achar(b->dataset);
    if (!ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + b->dataset);
    const int id = ds->indice(b->campoDetalhe);
    const int im = mestre->indice(b->campoMestre);
    if (id < 0 || im < 0)
        throw ErroRelatorio(QStringLiteral("Campo de ligação desconhecido no relatório: %1=%2")
                                .arg(b->campoDetalhe, b->campoMestre));
    const QString chave = mestre->linhas[size_t(linhaMestre)].value(im).toString();
    int n = 0;
    for (int r = 0; r < int(ds->linhas.size()); ++r) {
        if (ds->linhas[size_t(r)].value(id).toString() != chave) continue;
        Contexto c;
        c.mestre = ds;
        c.linha = r;
        c.inicio = r - n++;
        c.fim = r + 1;
        c.pai = mestre;
        c.linhaPai = linhaMestre;
        colocar(b, c);
    }
}

Documento Montagem::executar()
{
    for (const Banda& b : m_.bandas) {
        switch (b.tipo) {
        case TipoBanda::Titulo: titulo_ = &b; break;
        case TipoBanda::Cabecalho: cabecalho_ = &b; break;
        case TipoBanda::Rodape: rodape_ = &b; break;
        case TipoBanda::Sumario: sumario_ = &b; break;
        case TipoBanda::CabecalhoDados:
        case TipoBanda::Grupo:
            if (secoes_.empty() || secoes_.back().dados) secoes_.emplace_back();
            if (b.tipo == TipoBanda::Grupo) secoes_.back().grupos.push_back(&b);
            else secoes_.back().cabecalho = &b;
            break;
        case TipoBanda::Dados:
            if (secoes_.empty() || secoes_.back().dados) secoes_.emplace_back();
            secoes_.back().dados = &b;
            break;
        case TipoBanda::Detalhe:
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
    novaPagina(geral);
    for (const Secao& s : secoes_) {
        if (!s.dados) continue;
        const Dataset* ds = d_.achar(s.dados->dataset);
        if (!ds) throw ErroRelatorio(QStringLiteral("Dataset não informado ao relatório: ") + s.dados->dataset);
        const int n = int(ds->linhas.size());
        Contexto c;
        c.mestre = ds;
        c.inicio = 0;
        c.fim = n;
        colocar(s.cabecalho, c);
        const size_t niveis = s.grupos.size();
        std::vector<QString> chaves(niveis);
        std::vector<int> inicioGrupo(niveis, 0);
        auto chave = [&](size_t nivel, int linha) {
            Contexto cl = c;
            cl.linha = linha;
            return resolverTexto(s.grupos[nivel]->condicao, nullptr, cl);
        };
        auto fecharGrupos = [&](size_t desde, int fimLinhas) {
            for (size_t k = niveis; k-- > desde;) {
                if (k >= s.rodapesGrupo.size()) continue;
                Contexto cg = c;
                cg.inicio = inicioGrupo[k];
                cg.fim = fimLinhas;
                cg.linha = fimLinhas - 1;
                colocar(s.rodapesGrupo[k], cg);
            }
        };
        for (int r = 0; r < n; ++r) {
            size_t mudou = niveis;
            for (size_t k = 0; k < niveis; ++k)
                if (r == 0 || chave(k, r) != chaves[k]) {
                    mudou = k;
                    break;
                }
            if (mudou < niveis) {
                if (r > 0) fecharGrupos(mudou, r);
                for (size_t k = mudou; k < niveis; ++k) {
                    chaves[k] = chave(k, r);
                    inicioGrupo[k] = r;
                    int fimGrupo = r + 1;
                    while (fimGrupo < n) {
                        bool igual = true;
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
            cl.inicio = 0;
            cl.fim = n;
            colocar(s.dados, cl);
            for (const Banda* d : s.detalhes) colocarDetalhe(d, ds, r);
        }
        if (n > 0) fecharGrupos(0, n);
        Contexto cf = c;
        cf.linha = n - 1;
        colocar(s.rodape, cf);
    }
    if (sumario_) {
        Contexto cs;
        if (!secoes_.empty() && secoes_.front().dados) {
            cs.mestre = d_.achar(secoes_.front().dados->dataset);
            cs.fim = cs.mestre ? int(cs.mestre->linhas.size()) : 0;
            cs.linha = cs.fim - 1;
        }
        colocar(sumario_, cs);
    }
    fecharPagina(geral);
    const QString total = QString::number(doc_.paginas.size());
    for (auto& pagina : doc_.paginas)
        for (auto& op : pagina)
            if (op.tipo == TipoObjeto::Texto) op.texto.replace(marcaPaginas, total);
    return std::move(doc_);
}

}  // namespace

Documento montar(const Modelo& modelo, const Dados& dados)
{
    return Montagem(modelo, dados).executar();
}

void pintarPagina(QPainter& p, const Documento& doc, int pagina, double pontosPorMm)
{
    if (pagina < 0 || pagina >= int(doc.paginas.size())) return;
    const double k = pontosPorMm;
    auto emPontos = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    for (const Operacao& op : doc.paginas[size_t(pagina)]) {
        const QRectF r = emPontos(op.ret);
        switch (op.tipo) {
        case TipoObjeto::Texto: {
            QFont f(op.fonte);
            // Point sizes are 1/72 inch whatever the device resolution.
            f.setPixelSize(std::max(1, int(op.tamanho / 72.0 * 25.4 * k + 0.5)));
            f.setBold(op.negrito);
            f.setItalic(op.italico);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(r, op.alinhamento | Qt::TextWordWrap, op.texto);
            if (op.borda) p.drawRect(r);
            break;
        }
        case TipoObjeto::Linha:
        case TipoObjeto::Retangulo: {
            QPen caneta(Qt::black);
            caneta.setWidthF(op.espessura * k);
            p.setPen(caneta);
            p.setBrush(Qt::NoBrush);
            if (op.tipo == TipoObjeto::Linha) p.drawLine(r.topLeft(), r.bottomRight());
            else p.drawRect(r);
            break;
        }
        case TipoObjeto::Imagem:
            if (!op.imagem.isNull()) p.drawImage(r, op.imagem);
            break;
        case TipoObjeto::CodigoBarras: {
            if (op.barras.largura <= 0 || op.barras.altura <= 0) break;
            const double sx = r.width() / op.barras.largura, sy = r.height() / op.barras.altura;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const QRectF& b : op.barras.retangulos)
                p.drawRect(QRectF(r.x() + b.x() * sx, r.y() + b.y() * sy, b.width() * sx, b.height() * sy));
            p.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
}

void gravarPdf(const Documento& doc, const QString& arquivo, const QString& titulo)
{
    QPdfWriter pdf(arquivo);
    pdf.setResolution(300);
    pdf.setTitle(titulo);
    pdf.setCreator(QStringLiteral("Ombrisa"));
    pdf.setPageLayout(QPageLayout(QPageSize(doc.pagina, QPageSize::Millimeter), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&pdf)) throw ErroRelatorio(QStringLiteral("Não foi possível gravar o PDF: ") + arquivo);
    const double k = 300 / 25.4;
    for (int i = 0; i < int(doc.paginas.size()); ++i) {
        if (i > 0) pdf.newPage();
        pintarPagina(p, doc, i, k);
    }
    if (!p.end()) throw ErroRelatorio(QStringLiteral("Não foi possível gravar o PDF: ") + arquivo);
}

}  // namespace platform
