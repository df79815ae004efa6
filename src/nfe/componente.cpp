// The core of the NF-e component the invoice list belongs to: settings, file saving, status-code sets, schema
// names, the certificate layer, and the DANFE, mail and NFC-e address services it is given.
#include "nfe/componente.h"

#include "core/documentos.h"
#include "core/segredo.h"
#include "nfe/notas.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace nfe {

namespace {

const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString comBarra(QString p) {
    p = p.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

// An authorised note's file: the processed document with an authorising status.
bool ehNotaAutorizada(const QByteArray& conteudo) {
    if (!conteudo.contains("<nfeProc") || !conteudo.contains("<protNFe"))
        return false;
    const qsizetype a = conteudo.indexOf("<cStat>", conteudo.indexOf("<protNFe"));
    const qsizetype f = conteudo.indexOf("</cStat>", a);
    if (a < 0 || f < 0)
        return false;
    return TDUVoNFe::CstatProcessado(conteudo.mid(a + 7, f - a - 7).trimmed().toInt());
}

}  // namespace

int TGeralConfNFe::FormaEmissaoCodigo() const { return TipoEmissaoToStr(FormaEmissao).toInt(); }

QString TGeralConfNFe::FormatoAlerta() const {
    for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (FormatoAlertaConfig.contains(QLatin1String(marca)))
            return FormatoAlertaConfig;
    return QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
}

QString TArquivosConfNFe::PathSalvar() {
    if (PathSalvarConfig.trimmed().isEmpty())
        PathSalvarConfig = QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("Docs"));
    return comBarra(PathSalvarConfig);
}

QString TArquivosConfNFe::GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ,
                                  const DataHora& Data, const QString& ModeloDescr) {
    QString caminho = APath.trimmed().isEmpty() ? PathSalvar() : APath.trimmed();
    if (OrdenacaoPath.empty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath.push_back(opCNPJ);
        if (SepararPorModelo)
            OrdenacaoPath.push_back(opModelo);
        if (SepararPorAno || SepararPorMes || SepararPorDia)
            OrdenacaoPath.push_back(opData);
        if (AdicionarLiteral)
            OrdenacaoPath.push_back(opLiteral);
    }
    bool acrescentou = false;
    auto nivel = [&](const QString& texto) {
        caminho = comBarra(caminho) + texto;
        acrescentou = true;
    };
    for (TTagOrdenacaoPath item : OrdenacaoPath) {
        switch (item) {
        case opCNPJ: {
            const QString doc = core::caracteresCnpj(CNPJ);
            if (!doc.isEmpty())
                nivel(doc);
            break;
        }
        case opModelo: nivel(ModeloDescr); break;
        case opData: {
            const QDate d = Data.dataZero() ? QDate::currentDate() : Data.data();
            if (SepararPorAno)
                nivel(d.toString(QStringLiteral("yyyy")));
            if (SepararPorMes || SepararPorDia) {
                nivel(SepararPorAno ? d.toString(QStringLiteral("MM")) : d.toString(QStringLiteral("yyyyMM")));
                if (SepararPorDia)
                    nivel(d.toString(QStringLiteral("dd")));
            }
            break;
        }
        case opLiteral:
            if (!ALiteral.isEmpty() && !caminho.endsWith(ALiteral))
                nivel(ALiteral);
            break;
        case opNenhum: break;
        }
    }
    if (acrescentou)
        while (caminho.size() > 1 && (caminho.endsWith(u'/') || caminho.endsWith(u'\\')))
            caminho.chop(1);
    QDir().mkpath(caminho);
    return caminho;
}

QString TArquivosConfNFe::GetPathNFe(const DataHora& Data, const QString& CNPJ, int Modelo,
                                     TpcnModeloDF modeloComponente) {
    QString nome;
    if (Modelo == 0)
        nome = modeloComponente == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    else if (Modelo == 55)
        nome = QStringLiteral("NFe");
    else if (Modelo == 65)
        nome = QStringLiteral("NFCe");
    return GetPath(PathNFe, nome, CNPJ, Data, nome);
}

void TRespTecConf::DefinirCSRT(const QString& claro) { CSRT = claro.isEmpty() ? QString() : core::proteger(claro); }

QString TRespTecConf::CSRTClaro() const { return core::desproteger(CSRT); }

QString TDUVoDFeDANFeReport::PathPDF() const {
    if (PathPDFConfig.trimmed().isEmpty())
        return comBarra(QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("pdf")));
    return comBarra(PathPDFConfig);
}

TDUVoNFe::TDUVoNFe() : notas_(std::make_unique<TNotasFiscais>(this)) {
    SSL.OnAviso = [this](const QString& aviso) {
        bool tratado = false;
        GerarLog(QStringLiteral("AVISO: ") + aviso, tratado);
    };
}

TDUVoNFe::~TDUVoNFe() = default;

void TDUVoNFe::GerarLog(const QString& texto, bool& tratado) {
    if (OnGerarLog)
        OnGerarLog(texto, tratado);
}

void TDUVoNFe::GerarException(const QString& msg, const std::exception* e) {
    QString texto = msg;
    if (e) {
        const auto* nosso = dynamic_cast<const Erro*>(e);
        texto += QStringLiteral("\r\n") + (nosso ? nosso->mensagem() : QString::fromLocal8Bit(e->what()));
    }
    bool tratado = false;
    GerarLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        throw EDUVoDFeException(texto);
}

bool TDUVoNFe::Gravar(const QString& NomeArquivo, const QString& ConteudoXML, bool aplicarUtf8,
                      const QString& pasta) {
    try {
        if (NomeArquivo.trimmed().isEmpty())
            throw Erro(QStringLiteral("Nome de arquivo não informado"));
        const QFileInfo info(NomeArquivo.trimmed());
        QString caminho;
        if (NomeArquivo.contains(u'/') || NomeArquivo.contains(u'\\'))
            caminho = NomeArquivo.trimmed();
        else if (!pasta.trimmed().isEmpty())
            caminho = comBarra(pasta) + info.fileName();
        else
            caminho = Configuracoes().Arquivos.PathSalvar() + info.fileName();
        QString texto = ConteudoXML;
        texto.remove(QStringLiteral("<-><->"));
        if (aplicarUtf8 && !texto.trimmed().startsWith(QStringLiteral("<?xml")))
            texto = kDeclaracao + texto;
        const QByteArray bytes = texto.toUtf8();

        QFile atual(caminho);
        if (atual.exists() && atual.open(QIODevice::ReadOnly)) {
            const QByteArray existente = atual.readAll();
            atual.close();
            if (existente == bytes)
                return true;
            // The authorised document is the only proof of the authorisation: it is never replaced.
            if (ehNotaAutorizada(existente))
                throw Erro(QStringLiteral("O arquivo ") + caminho +
                           QStringLiteral(" contém uma nota autorizada e não será substituído"));
        }
        if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
            throw Erro(QStringLiteral("Não foi possível criar a pasta ") + QFileInfo(caminho).absolutePath());
        QSaveFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw Erro(QStringLiteral("Não foi possível gravar ") + caminho + QStringLiteral(": ") + f.errorString());
        return true;
    } catch (const Erro& e) {
        GerarException(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

bool TDUVoNFe::CstatConfirmada(int cStat) {
    return cStat == 100 || cStat == 110 || cStat == 150 || cStat == 301 || cStat == 302 || cStat == 303;
}

bool TDUVoNFe::CstatProcessado(int cStat) { return CstatConfirmada(cStat); }

bool TDUVoNFe::CstatCancelada(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155; }

bool TDUVoNFe::EhAutorizacao(TpcnVersaoDF versao, TpcnModeloDF modelo, int UFCodigo) {
    switch (versao) {
    case ve200:
    case ve300: return false;
    case ve310: return !(modelo == moNFCe && UFCodigo == 13);
    default: return true;
    }
}

QString TDUVoNFe::GerarNomeArqSchema(TLayOut layOut, double versaoServico) const {
    const TSchemaNFe schema = LayOutToSchema(layOut);
    if (schema == schErro || versaoServico <= 0)
        return {};
    QString pasta = configuracoes_.Arquivos.PathSchemas.trimmed();
    if (pasta.isEmpty())
        pasta = QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("schemas"));
    const QString nome =
        SchemaNFeToStr(schema) + QStringLiteral("_v") + QString::number(versaoServico, 'f', 2) + QStringLiteral(".xsd");
    // Schema names are matched without regard to case, as on Windows.
    const QDir dir(pasta);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(nome, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(nome);
}

void TDUVoNFe::EnviarEmail(const TMensagemEmail& mensagem) {
    if (!MAIL)
        throw EDUVoDFeException(QStringLiteral("Componente DUVoMail não associado"));
    MAIL->Enviar(mensagem);
}

}  // namespace nfe
