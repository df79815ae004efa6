// The document-neutral base of the NF-e component: file saving, logging and errors, status, schema files and
// the service address table.
#include "nfe/componente.h"

#include "nfe/conversao_nfe.h"
#include "nfe/escrita.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace nfe {

namespace {

// A sale of three items between made-up companies: the parts of a note every real one has.
void notaDeEnsaio(TNFe& n) {
    // Preparar writes and signs this note on the worker and keeps nothing of it. The values only
    // have to take the writer through its usual path.
    n.infNFe.setVersao(4.0);
    auto& i = n.Ide;
    i.cUF = 35;
    i.cNF = 87654321;
    i.natOp = QStringLiteral("VENDA");
    i.modelo = 55;
    i.serie = 1;
    i.nNF = 1;
    i.dEmi = DataHora(2020, 1, 2, 10, 0, 0);
    i.tpNF = tnSaida;
    i.cMunFG = 3550308;
    i.tpAmb = taHomologacao;
    i.indFinal = cfConsumidorFinal;
    i.indPres = pcPresencial;
    i.verProc = QStringLiteral("1");
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("ENSAIO");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA");
    n.Emit.EnderEmit.nro = QStringLiteral("1");
    n.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    n.Emit.EnderEmit.cMun = 3550308;
    n.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    n.Emit.EnderEmit.UF = QStringLiteral("SP");
    n.Emit.IE = QStringLiteral("123456789110");
    n.Dest.CNPJCPF = QStringLiteral("11444777000161");
    n.Dest.xNome = QStringLiteral("ENSAIO");
    n.Dest.EnderDest.xLgr = QStringLiteral("RUA");
    n.Dest.EnderDest.nro = QStringLiteral("2");
    n.Dest.EnderDest.xBairro = QStringLiteral("CENTRO");
    n.Dest.EnderDest.cMun = 3550308;
    n.Dest.EnderDest.xMun = QStringLiteral("SAO PAULO");
    n.Dest.EnderDest.UF = QStringLiteral("SP");
    n.Dest.indIEDest = inNaoContribuinte;
    Moeda total;
    // The items are numbered from 1, and each adds its 10 to the total, so the note's total and
    // its single payment both come to 30. The tax agrees too: 18% of 10 is 1.80.
    for (int k = 1; k <= 3; ++k) {
        auto& d = n.Det.New();
        d.Prod.nItem = k;
        d.Prod.cProd = QString::number(k);
        d.Prod.cEAN = d.Prod.cEANTrib = QStringLiteral("SEM GTIN");
        d.Prod.xProd = QStringLiteral("ITEM");
        d.Prod.NCM = QStringLiteral("84713012");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = d.Prod.uTrib = QStringLiteral("UN");
        d.Prod.qCom = d.Prod.qTrib = Moeda::deDouble(1);
        d.Prod.vUnCom = d.Prod.vUnTrib = 10;
        d.Prod.vProd = Moeda::deDouble(10);
        d.Prod.IndTot = itSomaTotalNFe;
        d.Imposto.ICMS.CST = cst00;
        d.Imposto.ICMS.vBC = Moeda::deDouble(10);
        d.Imposto.ICMS.pICMS = Moeda::deDouble(18);
        d.Imposto.ICMS.vICMS = Moeda::deDouble(1.8);
        d.Imposto.PIS.CST = pis07;
        d.Imposto.COFINS.CST = cof07;
        total += d.Prod.vProd;
    }
    n.Total.ICMSTot.vProd = n.Total.ICMSTot.vNF = total;
    auto& p = n.pag.New();
    p.tPag = fpDinheiro;
    p.vPag = total;
}

const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// An empty folder stays empty: adding the slash would turn it into the root folder. A path already
// ending in either kind of slash is left as it is.
QString comBarra(QString p) {
    p = p.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

// An authorised note's file: the processed document with an authorising status.
bool ehNotaAutorizada(const QByteArray& conteudo) {
    // The tags are searched without their closing ">", so that attributes may follow the name.
    if (!conteudo.contains("<nfeProc") || !conteudo.contains("<protNFe"))
        return false;
    // The search starts at the protocol, so a status that appears earlier in the file is not taken
    // for the protocol's own.
    const qsizetype a = conteudo.indexOf("<cStat>", conteudo.indexOf("<protNFe"));
    const qsizetype f = conteudo.indexOf("</cStat>", a);
    if (a < 0 || f < 0)
        return false;
    // 7 is the length of "<cStat>". Text that is not a number converts to 0, which is not in the
    // list of confirmed codes.
    return TDUVoDFe::CstatProcessado(conteudo.mid(a + 7, f - a - 7).trimmed().toInt());
}

// The declaration names UTF-8 when "encoding" and, after it, "utf-8" occur in the first 50 characters.
bool declaraUtf8(const QString& texto) {
    const QString inicio = texto.left(50).toLower();
    const qsizetype e = inicio.indexOf(QStringLiteral("encoding"));
    return e >= 0 && inicio.indexOf(QStringLiteral("utf-8"), e) > e;
}

// Text without a declaration, or with one that never closes, comes back unchanged, outer spaces
// included; otherwise everything after the first "?>" is returned.
QString semDeclaracao(const QString& texto) {
    const QString t = texto.trimmed();
    if (!t.startsWith(QStringLiteral("<?xml")))
        return texto;
    const qsizetype fim = t.indexOf(QStringLiteral("?>"));
    return fim < 0 ? texto : t.mid(fim + 2);
}

// LerServicoDeParams exempts these two names from its https test; every other service must have an
// https address.
bool ehEnderecoImpresso(const QString& servico) {
    return servico.compare(QStringLiteral("URL-QRCode"), Qt::CaseInsensitive) == 0 ||
           servico.compare(QStringLiteral("URL-ConsultaNFCe"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Inside a constructor a virtual call reaches this class's own version, so the namespace set here
// is the empty one, and a derived class with another must assign SSL.NameSpaceURI itself. The
// model name is fetched through a lambda instead, so calls made once the object is complete reach
// the override.
TDUVoDFe::TDUVoDFe() : configuracoes_(std::make_unique<TConfiguracoesNFe>(this)) {
    configuracoes_->LigarSSL(&SSL);
    configuracoes_->Arquivos.NomeModeloComponente = [this] { return GetNomeModeloDFe(); };
    SSL.NameSpaceURI = GetNameSpaceURI();
    // Warnings go to the same log as errors, but the handler's answer is dropped, since nothing is
    // raised for a warning.
    SSL.OnAviso = [this](const QString& aviso) {
        bool tratado = false;
        GerarLog(QStringLiteral("AVISO: ") + aviso, tratado);
    };
}

TDUVoDFe::~TDUVoDFe() {
    if (danfeLigado_)
        danfeLigado_->ComponenteDestruido(this);
}

void TDUVoDFe::SetStatus(TStatusDUVoNFe stNewStatus) {
    if (stNewStatus == status_)
        return;
    // The new value is stored before the event fires, so a handler that reads Status() sees it,
    // and one that sets the same status again returns at once instead of looping.
    status_ = stNewStatus;
    if (OnStatusChange)
        OnStatusChange();
}

void TDUVoDFe::GerarLog(const QString& texto, bool& tratado) {
    // The flag is cleared first, so a value left by the caller is never mistaken for the handler's
    // answer. It stays false when there is no handler or the text is empty.
    tratado = false;
    if (!texto.isEmpty() && OnGerarLog)
        OnGerarLog(texto, tratado);
}

// The cause, when given, goes on a second line: an Erro supplies its own message, while other
// exceptions have their what() read in the local 8-bit encoding. Without a log handler this always
// raises.
void TDUVoDFe::GerarException(const QString& msg, const std::exception* e) {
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

// Failures inside are thrown as Erro and gathered in the one catch at the end, which passes them
// to GerarException. The result is therefore true on success, an exception on failure, or false
// when the log handler marked the failure as handled.
bool TDUVoDFe::Gravar(const QString& NomeArquivo, const QString& ConteudoXML, bool aplicarUtf8,
                      const QString& pasta) {
    try {
        const QFileInfo info(NomeArquivo.trimmed());
        // A name that ends in a slash has no file part and is refused like an empty one.
        if (NomeArquivo.trimmed().isEmpty() || info.fileName().isEmpty())
            throw Erro(QStringLiteral("Nome de arquivo não informado"));
        // A name that holds a slash is used as a full path and the folder argument is ignored. A
        // bare name goes to that folder, or to the configured one when the argument is blank.
        QString caminho;
        if (NomeArquivo.contains(u'/') || NomeArquivo.contains(u'\\'))
            caminho = NomeArquivo.trimmed();
        else if (!pasta.trimmed().isEmpty())
            caminho = comBarra(pasta) + info.fileName();
        else
            caminho = Configuracoes().Arquivos.PathSalvar() + info.fileName();
        // The marker is removed before the emptiness test, so text made of nothing else counts as
        // empty. Empty text never overwrites an existing file: that case returns true and leaves
        // the file alone. With no file there, an empty one is created.
        QString texto = ConteudoXML;
        texto.remove(QStringLiteral("<-><->"));
        if (texto.isEmpty() && QFile::exists(caminho))
            return true;
        // The text is written as UTF-8, so a declaration naming any other encoding gives way to UTF-8's.
        if (aplicarUtf8 && !texto.isEmpty() && !declaraUtf8(texto))
            texto = kDeclaracao + semDeclaracao(texto);
        const QByteArray bytes = texto.toUtf8();

        // The comparison is made on the final bytes, after the declaration was settled. Saving
        // identical content again succeeds without a write, and this comes before the
        // authorised-note test so that repeating the save of an authorised note is not an error.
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
        // mkpath creates the missing parent folders as well and also succeeds when the folder is
        // already there.
        if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
            throw Erro(QStringLiteral("Não foi possível criar a pasta ") + QFileInfo(caminho).absolutePath());
        // The target changes only at commit. If opening or writing fails, commit is not reached
        // and the temporary file is discarded when the object goes out of scope.
        QSaveFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw Erro(QStringLiteral("Não foi possível gravar ") + caminho + QStringLiteral(": ") + f.errorString());
        return true;
    } catch (const Erro& e) {
        GerarException(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

// ehNotaAutorizada reads this list through CstatProcessado, so a code added here also stops Gravar
// from replacing saved files that carry it. No code is in both this list and that of
// CstatCancelada.
bool TDUVoDFe::CstatConfirmada(int cStat) {
    return cStat == 100 || cStat == 110 || cStat == 150 || cStat == 301 || cStat == 302 || cStat == 303;
}

bool TDUVoDFe::CstatProcessado(int cStat) { return CstatConfirmada(cStat); }

bool TDUVoDFe::CstatCancelada(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155; }

// The model and state count only at version 3.10, where moNFCe in state 13 is the one combination
// that answers false. Versions not named here answer true.
bool TDUVoDFe::EhAutorizacao(TpcnVersaoDF versao, TpcnModeloDF modelo, int UFCodigo) {
    switch (versao) {
    case ve200:
    case ve300: return false;
    case ve310: return !(modelo == moNFCe && UFCodigo == 13);
    default: return true;
    }
}

// The empty answer means "no schema": GerarNomeArqSchema then returns an empty name and
// LerServicoDeParams leaves out its schema step. A component with schemas overrides it.
QString TDUVoDFe::SchemaDoServico(const QString&) const { return {}; }
QString TDUVoDFe::GetNomeModeloDFe() const { return {}; }
QString TDUVoDFe::GetNameSpaceURI() const { return {}; }

// Versions always carry a point and two decimals, whatever the locale.
QString TDUVoDFe::TextoVersaoSchema(double versao) { return QString::number(versao, 'f', 2); }

// The whole text must be a number, with a point whatever the locale: "4.00" gives 4, while "4.00a"
// gives 0. Callers take 0 as "no version" and skip the entry.
double TDUVoDFe::NumeroVersaoSchema(const QString& texto) {
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString TDUVoDFe::LocalizarArquivoSchema(const QString& nome, double& versao) {
    if (nome.isEmpty())
        return {};
    const QString pasta = Configuracoes().Arquivos.GetPathSchemas();
    // The listing is kept between calls and dropped when the configured folder changes. Files
    // added later to the same folder are not seen while the list holds something; an empty list is
    // read again on the next call.
    if (pasta != pastaSchemas_) {
        schemas_.clear();
        pastaSchemas_ = pasta;
    }
    if (schemas_.isEmpty()) {
        schemas_ = QDir(pasta).entryList(QDir::Files);
        schemas_.removeIf([](const QString& f) { return !f.endsWith(QStringLiteral(".xsd"), Qt::CaseInsensitive); });
        // Sorting makes the choice below independent of the order in which the file system lists
        // the folder.
        schemas_.sort();
        if (schemas_.isEmpty())
            throw EDUVoDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + pasta);
    }
    // The exact name is tried first, without regard to case, and a match leaves `versao`
    // untouched. A version of 0 asks for the file without a version suffix.
    const QString separador = QStringLiteral("_v");
    const QString procurado =
        versao != 0 ? nome + separador + TextoVersaoSchema(versao) + QStringLiteral(".xsd") : nome + QStringLiteral(".xsd");
    for (const QString& f : std::as_const(schemas_))
        if (f.compare(procurado, Qt::CaseInsensitive) == 0)
            return pasta + f;
    QString achado = procurado;
    // No exact match, so the highest version not above the one asked for is taken. Asking for 4.00
    // with files for 2.00 and 3.10 picks 3.10 and sets `versao` to 3.1.
    if (versao > 0) {
        const QString prefixo = nome + separador;
        double melhor = 0;
        for (const QString& f : std::as_const(schemas_)) {
            if (!f.startsWith(prefixo))
                continue;
            QString resto = f.mid(prefixo.size());
            const qsizetype xsd = resto.indexOf(QStringLiteral(".xsd"), 0, Qt::CaseInsensitive);
            if (xsd >= 0)
                resto = resto.left(xsd);
            // A name with more text after the version, such as "3.10_x", reads as 0 and is passed
            // over.
            const double v = NumeroVersaoSchema(resto);
            if (v > 0 && v <= versao && v > melhor) {
                melhor = v;
                achado = f;
            }
        }
        versao = melhor;
    }
    // When nothing matched, this is still the path of the file that was wanted, which does not
    // exist. A caller must look at `versao` or at the file itself, not at whether the path is
    // empty.
    return pasta + achado;
}

QString TDUVoDFe::GerarNomeArqSchema(TLayOut layOut, double versaoServico) {
    const QString schema = SchemaDoServico(LayOutToServico(layOut));
    if (schema.isEmpty() || versaoServico <= 0)
        return {};
    // The version is this method's own copy, so a fall back to a lower one shows only in the file
    // name returned.
    return LocalizarArquivoSchema(schema, versaoServico);
}

void TDUVoDFe::Preparar() {
    QStringList esquemas;
    try {
        const double versao = VersaoDFToDbl(Configuracoes().Geral.VersaoDF);
        for (const TLayOut l : {LayNfeAutorizacao, LayNfeRecepcao}) {
            // Both layouts may lead to the same schema file, which is then listed once.
            const QString a = GerarNomeArqSchema(l, versao);
            if (!a.isEmpty() && !esquemas.contains(a))
                esquemas << a;
        }
    } catch (const EDUVoDFeException&) {
        // a folder without schemas is reported when a note is validated
    }
    // A throwaway note of a few items, written and signed on the worker, so that the code the first real note
    // runs through has run once. It is the worker's own: nothing of it reaches this component. It is not
    // validated there: a note may be validated on this thread before the worker is taken.
    SSL.Preparar(esquemas, [](TDFeSSL& ssl) {
        TNFe n;
        notaDeEnsaio(n);
        TNFeW escritor(n);
        // The XML has to be generated before the signing call, which reads the writer's output.
        // The lambda captures nothing and uses the `ssl` it is given, not this component's SSL.
        escritor.GerarXml();
        ssl.Assinar(escritor.Gerador.ArquivoFormatoXML, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    });
}

// ---- the service address table

void TDUVoDFe::CarregarTabelaServicos() {
    // The table is loaded once, so changes made to Params after that are not picked up here.
    if (tabelaCarregada_)
        return;
    auto& ws = Configuracoes().WebServices;
    // Lines already in Params win over both the file and the built-in resource. Whatever is loaded
    // below is stored back in Params, so the settings show the table in use.
    if (ws.Params.join(QString()).trimmed().isEmpty()) {
        QString texto;
        const QString arquivo = Configuracoes().Arquivos.GetIniServicos(ws.ResourceName);
        QFile f(arquivo);
        if (!arquivo.isEmpty() && f.open(QIODevice::ReadOnly))
            texto = QString::fromUtf8(f.readAll());
        // A file that is not configured, cannot be opened or holds only blanks leads here. The
        // resource is read as Latin-1, unlike the file, which is read as UTF-8.
        if (texto.trimmed().isEmpty()) {
            QFile recurso(QStringLiteral(":/servicos/") + ws.ResourceName);
            if (!recurso.open(QIODevice::ReadOnly))
                throw EDUVoDFeException(QStringLiteral("Recurso não encontrado: ") + ws.ResourceName);
            texto = QString::fromLatin1(recurso.readAll());
        }
        // Files with Windows line ends would otherwise leave a carriage return at the end of each
        // line.
        texto.remove(u'\r');
        ws.Params = texto.split(u'\n');
    }
    tabela_.CarregarTexto(ws.Params.join(u'\n'));
    // The flag is set last, so a load that raised is tried again on the next call.
    tabelaCarregada_ = true;
}

const ArquivoIni& TDUVoDFe::TabelaServicos() {
    CarregarTabelaServicos();
    return tabela_;
}

void TDUVoDFe::lerChave(const QString& sessao, const QString& servico, double& versao, QString& valor,
                        QString& chave) {
    // The outputs are cleared before anything can return, so a missing section gives empty texts.
    // In that case `versao` keeps the value it came with.
    valor.clear();
    chave.clear();
    CarregarTabelaServicos();
    if (!tabela_.SectionExists(sessao))
        return;
    const QString prefixo = servico.toUpper() + u'_';
    // `versao` comes in as the highest version allowed and goes out as the one found. The exact
    // key is tried first; failing that, the scan takes the highest version not above it, so with
    // keys for 2.00 and 3.10 a request for 4.00 ends at 3.10.
    double achada = 0;
    QString chaveAchada = servico + u'_' + TextoVersaoSchema(versao);
    if (!tabela_.ReadString(sessao, chaveAchada, {}).isEmpty()) {
        achada = versao;
    } else {
        for (const QString& k : tabela_.ReadSection(sessao)) {
            // The version scan compares the prefix in upper case, as the keys are compared without case.
            if (!k.toUpper().startsWith(prefixo))
                continue;
            // A longer service name that begins with the same prefix leaves a remainder that is
            // not a number, which reads as 0 and is ignored.
            const double v = NumeroVersaoSchema(k.mid(prefixo.size()));
            if (v > 0 && v <= versao && v > achada) {
                achada = v;
                chaveAchada = k;
            }
        }
    }
    versao = achada;
    // Without a versioned key the bare service name is read, and the version reported is 0.
    chave = achada == 0 ? servico : chaveAchada;
    valor = tabela_.ReadString(sessao, chave, {});
}

// The caller's version is overwritten with the one found: 0 when the section exists but has no
// versioned key for the service, unchanged when there is no such section.
void TDUVoDFe::LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                       QString& URL) {
    QString chave;
    lerChave(NomeSessao, NomeServico, Versao, URL, chave);
}

void TDUVoDFe::LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                           QString& Servico) {
    QString chave;
    lerChave(NomeSessao, NomeServico, Versao, Servico, chave);
}

void TDUVoDFe::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                  QString& SoapAction) {
    if (ModeloDFe.isEmpty())
        throw EDUVoDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (UF.isEmpty())
        throw EDUVoDFeException(QStringLiteral("UF não pode ser vazia"));
    CarregarTabelaServicos();
    const QString recurso = u'"' + Configuracoes().WebServices.ResourceName + u'"';
    // An example is NFe_SP_H. Every environment other than homologation uses the P section.
    QString sessao = ModeloDFe + u'_' + UF + u'_' + (TipoAmbiente == taHomologacao ? u'H' : u'P');
    double w = Versao;
    QString chave;
    // Namespace and action are looked up at the version the address was found at; their own fallback does
    // not change the version reported for the address.
    auto buscar = [&] {
        // The requested version is restored for every section, because a section without the
        // service sets w to 0 and the next one would then be searched with nothing allowed.
        w = Versao;
        lerChave(sessao, NomeServico, w, URL, chave);
        // Each of the two lookups gets a fresh copy of w, as lerChave overwrites its version. The
        // keys WSDL and SoapAction hold the names of the sections to look in, not the values
        // themselves.
        double v = w;
        QString c;
        lerChave(tabela_.ReadString(sessao, QStringLiteral("WSDL"), {}), NomeServico, v, Servico, c);
        v = w;
        lerChave(tabela_.ReadString(sessao, QStringLiteral("SoapAction"), {}), NomeServico, v, SoapAction, c);
    };
    buscar();
    QStringList visitadas;
    // A section without the address may name another in its key "Usar", and the search moves
    // there. Each section is noted before moving on, so if A points to B and B back to A, the
    // third pass finds A in the list and raises instead of looping forever.
    while (URL.isEmpty()) {
        if (visitadas.contains(sessao, Qt::CaseInsensitive))
            throw EDUVoDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão \"") + sessao +
                                    QStringLiteral("\" no arquivo ") + recurso);
        visitadas << sessao;
        if (!tabela_.SectionExists(sessao))
            throw EDUVoDFeException(QStringLiteral("Sessão \"") + sessao + QStringLiteral("\", não encontrada no arquivo ") +
                                    recurso);
        const QString usar = tabela_.ReadString(sessao, QStringLiteral("Usar"), {});
        if (usar.isEmpty())
            throw EDUVoDFeException(QStringLiteral("URL para o serviço \"") + NomeServico +
                                    QStringLiteral("\" não encontrada na sessão \"") + sessao +
                                    QStringLiteral("\" no arquivo ") + recurso);
        sessao = usar;
        buscar();
    }
    // Certificate-authenticated traffic goes only to an authority's TLS address, whatever a table file says.
    if (!ehEnderecoImpresso(NomeServico) && !URL.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        throw EDUVoDFeException(QStringLiteral("Endereço recusado: a chave \"") + chave + QStringLiteral("\" da sessão \"") +
                                sessao + QStringLiteral("\" no arquivo ") + recurso +
                                QStringLiteral(" não começa com https://"));
    // Only the version is wanted here; the path returned is dropped. The schema search starts from
    // the version requested, not from the address's, and its result takes precedence: an address
    // found at 3.10 with a schema for 4.00 reports 4.00. A schema folder without any ".xsd" file
    // raises here too.
    double s = Versao;
    const QString schema = SchemaDoServico(NomeServico);
    if (!schema.isEmpty()) {
        LocalizarArquivoSchema(schema, s);
        if (s > 0)
            w = s;
    }
    // An address found under a bare key, with no schema version either, leaves w at 0, and the
    // caller keeps the version it asked for.
    if (w > 0)
        Versao = w;
}

void TDUVoDFe::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const QString& NomeServico, double& Versao, QString& URL) {
    QString servico, acao;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, acao);
}

// VersaoBase is a copy that serves as both the request and the result, so the caller's variable
// does not change. Everything LerServicoDeParams raises, such as a missing address, passes
// through.
double TDUVoDFe::LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const QString& NomeServico, double VersaoBase) {
    QString url;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return VersaoBase;
}

QString TDUVoDFe::LerURLDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                 const QString& NomeServico, double VersaoBase) {
    QString url;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return url;
}

// MAIL is not owned: the destructor does not free it, so whoever assigned it must keep it alive
// during the call.
void TDUVoDFe::EnviarEmail(const TMensagemEmail& mensagem) {
    if (!MAIL)
        throw EDUVoDFeException(QStringLiteral("Componente DUVoMail não associado"));
    SetStatus(stNFeEmail);
    try {
        MAIL->Enviar(mensagem);
    } catch (...) {
        // The status must go back to idle on failure as well, or it would stay at "sending mail".
        // The original exception then continues to the caller.
        SetStatus(stIdle);
        throw;
    }
    SetStatus(stIdle);
}

// The folder is cut off first, so a "_v" in its name does not count, and the last "_v" in the file
// name is the one used. "nfe_v4.00.xsd" gives "4.00"; a name without "_v" gives an empty text.
QString TDUVoDFe::VersaoDoArquivoSchema(const QString& NomeArquivo) {
    const QString nome = QFileInfo(NomeArquivo).fileName();
    const qsizetype v = nome.lastIndexOf(QStringLiteral("_v"));
    if (v < 0)
        return {};
    QString resto = nome.mid(v + 2);
    const qsizetype xsd = resto.indexOf(QStringLiteral(".xsd"), 0, Qt::CaseInsensitive);
    return xsd >= 0 ? resto.left(xsd) : resto;
}

}  // namespace nfe
