// The NF-e settings of the output-invoice list and its component pair.
#include "fiscal/nfe_configuracao.h"

#include "core/codigo_pagina.h"
#include "core/configuracao_local.h"
#include "core/segredo.h"
#include "nfe/erro.h"
#include "nfe/ini.h"
#include "nfe_servicos/modulo_nfe.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>

namespace fiscal {

// The 27 codes a UF setting may hold. lerConfiguracaoNFe compares in upper case, so entries must
// be written that way.
const QStringList kUfsNFe{
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
    QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
    QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
    QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
    QStringLiteral("SE"), QStringLiteral("TO")};

namespace {

// Section names shared by the reader and the writer. Renaming one would leave the values in
// existing files unread.
const QString kCertificado = QStringLiteral("Certificado");
const QString kGeral = QStringLiteral("Geral");
const QString kWebService = QStringLiteral("WebService");
const QString kIntegracao = QStringLiteral("IntegracaoNFE");
const QString kProxy = QStringLiteral("Proxy");
const QString kEmail = QStringLiteral("Email");

// The settings' Windows paths ("C:\...") lie under the folder that stands for drive C:.
QString caminho(const QString& valor) {
    // A blank path stays empty and is not mapped, so an unset file or logo still reaches the
    // component as unset.
    return valor.trimmed().isEmpty() ? QString() : platform::mapearCaminho(valor.trimmed());
}

// Reads typed values from the INI file and notes each bad one in the caller's list instead of
// throwing, so a single reading can report several faults together. The list is held by reference
// and must outlive the reader; that reference is also why const methods can add to it.
class Leitor {
public:
    Leitor(const QString& arquivo, QStringList& problemas) : arquivo_(arquivo), problemas_(problemas) {
        ini_.CarregarArquivo(arquivo);
    }
    // A missing key reads as empty text, the same as a key with no value.
    QString texto(const QString& sessao, const QString& chave) const { return ini_.ReadString(sessao, chave, {}); }
    bool existe(const QString& sessao, const QString& chave) const { return ini_.ValueExists(sessao, chave); }
    bool booleano(const QString& sessao, const QString& chave, bool padrao) const {
        return ini_.ReadBool(sessao, chave, padrao);
    }
    // A choice of a list of `quantas`: a value out of it would select nothing and hand the component a code
    // of no meaning.
    int escolha(const QString& sessao, const QString& chave, int quantas) const {
        // A missing key silently means the first option, while a key that is present but empty
        // fails the conversion below and is reported. With quantas 5, "4" is accepted, and "5" or
        // "abc" is reported and read as 0.
        if (!existe(sessao, chave))
            return 0;
        bool ok = false;
        const int i = texto(sessao, chave).toInt(&ok);
        if (ok && i >= 0 && i < quantas)
            return i;
        problema(sessao, chave, QStringLiteral("\"%1\" não é uma das opções.").arg(texto(sessao, chave)));
        return 0;
    }
    // A password that cannot be decoded is reported and read as empty, so the remaining settings
    // are still read.
    QString senha(const QString& sessao, const QString& chave) const {
        try {
            return core::desproteger(texto(sessao, chave));
        } catch (const core::ErroSegredo& e) {
            problema(sessao, chave, e.texto());
            return {};
        }
    }
    void problema(const QString& sessao, const QString& chave, const QString& motivo) const {
        problemas_ << QStringLiteral("O arquivo %1 tem um valor inválido na chave %2/%3: %4")
                          .arg(arquivo_, sessao, chave, motivo);
    }

private:
    nfe::ArquivoIni ini_;
    QString arquivo_;
    QStringList& problemas_;
};

// The position in the array is the number stored as FormaEmissao, so 2 gives teSCAN; reordering it
// would change what existing files mean. There is no range check: the index must be 0 to 4, which
// escolha ensures for values read from the file by its limit of 5.
nfe::TpcnTipoEmissao formaDoIndice(int i) {
    static constexpr nfe::TpcnTipoEmissao formas[] = {nfe::teNormal, nfe::teContingencia, nfe::teSCAN, nfe::teDPEC,
                                                      nfe::teFSDA};
    return formas[i];
}

}  // namespace

// Packs a text of several lines into one INI value: each line in Windows-1252 followed by CR LF,
// the whole written as upper-case hex. "Oi", a line break and "A" become 4F690D0A410D0A.
QString mensagemParaIni(const QString& memo) {
    // Splitting an empty text still yields one empty line, which would be stored as 0D0A instead
    // of nothing.
    if (memo.isEmpty())
        return {};
    // Carriage returns go first, so CR LF and a plain LF split alike.
    QStringList linhas = QString(memo).remove(u'\r').split(u'\n');
    // A memo's last line break starts no further line.
    if (memo.endsWith(u'\n'))
        linhas.removeLast();
    QByteArray bytes;
    for (const QString& l : linhas) {
        core::anexarWindows1252(bytes, l);
        bytes += "\r\n";
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Reverses mensagemParaIni: 4F690D0A410D0A gives back "Oi", a line break and "A". An empty value
// gives an empty message.
QString mensagemDoIni(const QString& valor) {
    const QString v = valor.trimmed();
    // A value of odd length or with any other character is taken as no message. The check is
    // needed because fromHex skips characters it does not know and would return shifted text
    // instead of failing.
    if (v.size() % 2 != 0)
        return {};
    for (const QChar c : v)
        if (!QStringLiteral("0123456789ABCDEFabcdef").contains(c))
            return {};
    QString texto = core::deWindows1252(QByteArray::fromHex(v.toLatin1()));
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // The writer ends the last line with a break too, so one is dropped here. A memo that itself
    // ended in a line break therefore comes back without it.
    if (texto.endsWith(u'\n'))
        texto.chop(1);
    return texto;
}

// Returns the reason for a refusal, or nothing when the settings are acceptable. Normal emission,
// index 0, needs neither justification nor entry time, so leftovers in those fields do not matter.
std::optional<QString> conferirContingencia(const ConfiguracaoNFe& c) {
    if (c.formaEmissao == 0)
        return std::nullopt;
    // Surrounding blanks do not count towards the length, and both limits are themselves allowed.
    const qsizetype n = c.justificativaContingencia.trimmed().size();
    if (n < kMinimoJustificativaContingencia || n > kMaximoJustificativaContingencia)
        return QStringLiteral("A emissão em contingência exige uma justificativa de %1 a %2 caracteres.")
            .arg(kMinimoJustificativaContingencia)
            .arg(kMaximoJustificativaContingencia);
    if (!c.entradaContingencia.isValid())
        return QStringLiteral("A emissão em contingência exige a data e a hora de entrada nela.");
    return std::nullopt;
}

// Settles the contingency fields of c before they are saved, with anterior as the settings in
// force until now. On refusal c is left exactly as it was; the new values are copied into it only
// after conferirContingencia accepts them.
std::optional<QString> entrarEmContingencia(ConfiguracaoNFe& c, const ConfiguracaoNFe& anterior,
                                            const QString& justificativa, const QDateTime& agora) {
    // Back in normal emission, the old justification and entry time are dropped so that they
    // cannot be reused by a later contingency.
    if (c.formaEmissao == 0) {
        c.justificativaContingencia.clear();
        c.entradaContingencia = QDateTime();
        return std::nullopt;
    }
    ConfiguracaoNFe nova = c;
    nova.justificativaContingencia = justificativa.trimmed();
    // Saving again with the same form and justification keeps the original entry time. Changing
    // either one, or having no valid earlier time, starts a new entry at agora: 10:15:30.250 is
    // recorded as 10:15:30.
    const bool mesma = anterior.formaEmissao == c.formaEmissao &&
                       anterior.justificativaContingencia == nova.justificativaContingencia &&
                       anterior.entradaContingencia.isValid();
    // the authority wants the moment in whole seconds
    nova.entradaContingencia = mesma ? anterior.entradaContingencia
                                     : agora.addMSecs(-agora.time().msec());
    if (const auto recusa = conferirContingencia(nova))
        return recusa;
    c = nova;
    return std::nullopt;
}

// Bad values do not stop the reading: each takes a fallback and adds a text to problemas. The
// caller has to look at that list before using valores, as configurarComponenteNFe does.
LeituraConfiguracaoNFe lerConfiguracaoNFe(const QString& arquivo) {
    LeituraConfiguracaoNFe r;
    const Leitor ini(arquivo, r.problemas);
    ConfiguracaoNFe& c = r.valores;

    c.numSerie = ini.texto(kCertificado, QStringLiteral("NumSerie"));
    c.caminho = ini.texto(kCertificado, QStringLiteral("Caminho"));
    c.senha = ini.senha(kCertificado, QStringLiteral("Senha"));

    // The limit must equal the number of entries in formaDoIndice, which indexes its array
    // unchecked.
    c.formaEmissao = ini.escolha(kGeral, QStringLiteral("FormaEmissao"), 5);
    // In normal emission the two contingency keys are not even read, so stale text in the file has
    // no effect.
    if (c.formaEmissao != 0) {
        c.justificativaContingencia = ini.texto(kGeral, QStringLiteral("JustificativaContingencia")).trimmed();
        // A text that is not an ISO date gives an invalid QDateTime, which the check below
        // refuses.
        c.entradaContingencia = QDateTime::fromString(ini.texto(kGeral, QStringLiteral("EntradaContingencia")).trimmed(),
                                                      Qt::ISODate);
        // every note would be refused by the authority, one by one
        if (const auto recusa = conferirContingencia(c))
            ini.problema(kGeral, QStringLiteral("JustificativaContingencia"), *recusa);
    }
    c.salvar = ini.booleano(kGeral, QStringLiteral("Salvar"), true);
    c.pathSalvar = ini.texto(kGeral, QStringLiteral("PathSalvar"));

    // The component would keep its former state and talk to that state's services.
    const QString uf = ini.texto(kWebService, QStringLiteral("UF"));
    // Case and outer blanks are forgiven, so " sp" is read as "SP". A missing key keeps the
    // structure's default without a report; a key that is present but blank or unknown is
    // reported.
    if (kUfsNFe.contains(uf.trimmed().toUpper()))
        c.uf = uf.trimmed().toUpper();
    else if (ini.existe(kWebService, QStringLiteral("UF")))
        ini.problema(kWebService, QStringLiteral("UF"), QStringLiteral("\"%1\" não é uma UF.").arg(uf));
    // A missing key reads as 0, which configurarComponenteNFe turns into the production
    // environment.
    c.ambiente = ini.escolha(kWebService, QStringLiteral("Ambiente"), 2);
    c.visualizar = ini.booleano(kWebService, QStringLiteral("Visualizar"), false);

    c.proxyHost = ini.texto(kProxy, QStringLiteral("Host"));
    c.proxyPorta = ini.texto(kProxy, QStringLiteral("Porta"));
    c.proxyUser = ini.texto(kProxy, QStringLiteral("User"));
    c.proxyPass = ini.senha(kProxy, QStringLiteral("Pass"));

    c.habIntegracao = ini.booleano(kIntegracao, QStringLiteral("habintegracao"), false);
    // With the integration off its keys are skipped, so an unreadable password there cannot block
    // the NF-e settings.
    if (c.habIntegracao) {
        // There is a single option, so any stored value but 0 is reported.
        c.tipoIntegracao = ini.escolha(kIntegracao, QStringLiteral("tipo"), 1);
        c.dbname = ini.texto(kIntegracao, QStringLiteral("dbname"));
        c.hostname = ini.texto(kIntegracao, QStringLiteral("hostname"));
        c.port = ini.texto(kIntegracao, QStringLiteral("port"));
        c.username = ini.texto(kIntegracao, QStringLiteral("username"));
        c.password = ini.senha(kIntegracao, QStringLiteral("password"));
    }

    c.danfe = ini.escolha(kGeral, QStringLiteral("DANFE"), 2);
    c.logoMarca = ini.texto(kGeral, QStringLiteral("LogoMarca"));

    c.emailHost = ini.texto(kEmail, QStringLiteral("Host"));
    c.emailPort = ini.texto(kEmail, QStringLiteral("Port"));
    c.emailUser = ini.texto(kEmail, QStringLiteral("User"));
    c.emailPass = ini.senha(kEmail, QStringLiteral("Pass"));
    c.emailAssunto = ini.texto(kEmail, QStringLiteral("Assunto"));
    c.emailPadraoNFe = ini.texto(kEmail, QStringLiteral("PadraoNFe"));
    c.emailSSL = ini.booleano(kEmail, QStringLiteral("SSL"), false);
    c.emailMensagem = mensagemDoIni(ini.texto(kEmail, QStringLiteral("Mensagem")));
    return r;
}

// Updates the settings inside the existing file: the current content is loaded, the keys below are
// replaced and the result is written back with Gravar. Passwords pass through protegida, the
// counterpart of the reader's senha.
void GravarConfiguracaoNFe(const ConfiguracaoNFe& c, const QString& arquivo) {
    // The file holds other sections too: one that is there but cannot be read must not be written over.
    if (QFileInfo::exists(arquivo) && !QFile(arquivo).open(QIODevice::ReadOnly))
        throw nfe::Erro(QStringLiteral("Não foi possível ler o arquivo ") + arquivo);
    nfe::ArquivoIni ini;
    ini.CarregarArquivo(arquivo);
    // An empty password stays empty: there is nothing to hide, and the readers take it as none.
    const auto protegida = [](const QString& senha) { return senha.isEmpty() ? QString() : core::proteger(senha); };

    ini.WriteString(kCertificado, QStringLiteral("Caminho"), c.caminho);
    ini.WriteString(kCertificado, QStringLiteral("Senha"), protegida(c.senha));
    ini.WriteString(kCertificado, QStringLiteral("NumSerie"), c.numSerie);

    ini.WriteInteger(kGeral, QStringLiteral("DANFE"), c.danfe);
    ini.WriteInteger(kGeral, QStringLiteral("FormaEmissao"), c.formaEmissao);
    // A file that never had the contingency keys does not gain empty ones in normal emission.
    // Where they already exist they are blanked, so an old justification does not linger.
    if (c.formaEmissao != 0 || ini.ValueExists(kGeral, QStringLiteral("JustificativaContingencia"))) {
        const bool contingencia = c.formaEmissao != 0;
        ini.WriteString(kGeral, QStringLiteral("JustificativaContingencia"),
                        contingencia ? c.justificativaContingencia : QString());
        // The ISO format has no milliseconds and is the one lerConfiguracaoNFe parses.
        ini.WriteString(kGeral, QStringLiteral("EntradaContingencia"),
                        contingencia && c.entradaContingencia.isValid()
                            ? c.entradaContingencia.toString(Qt::ISODate)
                            : QString());
    }
    ini.WriteString(kGeral, QStringLiteral("LogoMarca"), c.logoMarca);
    ini.WriteBool(kGeral, QStringLiteral("Salvar"), c.salvar);
    ini.WriteString(kGeral, QStringLiteral("PathSalvar"), c.pathSalvar);

    ini.WriteString(kWebService, QStringLiteral("UF"), c.uf);
    ini.WriteInteger(kWebService, QStringLiteral("Ambiente"), c.ambiente);
    ini.WriteBool(kWebService, QStringLiteral("Visualizar"), c.visualizar);

    ini.WriteBool(kIntegracao, QStringLiteral("habintegracao"), c.habIntegracao);
    // lerConfiguracaoNFe leaves these fields unread while the integration is off, so writing them
    // then would replace the stored connection data with blanks.
    if (c.habIntegracao) {
        ini.WriteInteger(kIntegracao, QStringLiteral("tipo"), c.tipoIntegracao);
        ini.WriteString(kIntegracao, QStringLiteral("dbname"), c.dbname);
        ini.WriteString(kIntegracao, QStringLiteral("hostname"), c.hostname);
        ini.WriteString(kIntegracao, QStringLiteral("port"), c.port);
        ini.WriteString(kIntegracao, QStringLiteral("username"), c.username);
        ini.WriteString(kIntegracao, QStringLiteral("password"), protegida(c.password));
    }

    ini.WriteString(kProxy, QStringLiteral("Host"), c.proxyHost);
    ini.WriteString(kProxy, QStringLiteral("Porta"), c.proxyPorta);
    ini.WriteString(kProxy, QStringLiteral("User"), c.proxyUser);
    ini.WriteString(kProxy, QStringLiteral("Pass"), protegida(c.proxyPass));

    ini.WriteString(kEmail, QStringLiteral("Host"), c.emailHost);
    ini.WriteString(kEmail, QStringLiteral("Port"), c.emailPort);
    ini.WriteString(kEmail, QStringLiteral("User"), c.emailUser);
    ini.WriteString(kEmail, QStringLiteral("Pass"), protegida(c.emailPass));
    ini.WriteString(kEmail, QStringLiteral("Assunto"), c.emailAssunto);
    ini.WriteBool(kEmail, QStringLiteral("SSL"), c.emailSSL);
    ini.WriteString(kEmail, QStringLiteral("PadraoNFe"), c.emailPadraoNFe);
    // The message may span lines, which a plain INI value cannot hold, hence the hex form.
    ini.WriteString(kEmail, QStringLiteral("Mensagem"), mensagemParaIni(c.emailMensagem));
    ini.Gravar(arquivo);
}

void GravarConfiguracaoNFe(const ConfiguracaoNFe& c) { GravarConfiguracaoNFe(c, core::arquivoIniPrograma()); }

// Hands the settings that were read to the component. Any problem throws before the first
// assignment, with all the messages joined one per line, so the component is never left half
// configured by a bad file. Preparar comes last because it works from the settings assigned above
// it.
void configurarComponenteNFe(nfe::TDUVoNFe& DUVoNFe1, const LeituraConfiguracaoNFe& lida) {
    if (!lida.problemas.isEmpty())
        throw core::ErroConfiguracao(lida.problemas.join(u'\n'));
    const ConfiguracaoNFe& v = lida.valores;
    nfe::TConfiguracoesNFe& c = DUVoNFe1.Configuracoes();
    // The file and its password reach the component (a PKCS#12 file stands for the Windows store); without a
    // file the serial number picks the certificate in the store folder or on a token.
    c.Certificados.setArquivoPFX(caminho(v.caminho));
    c.Certificados.setSenha(v.senha);
    c.Certificados.setNumeroSerie(v.numSerie);
    c.Geral.FormaEmissao = formaDoIndice(v.formaEmissao);
    // Outside contingency both fields are reset explicitly, since the component may still hold
    // those of an earlier configuration.
    c.Geral.dhCont = v.formaEmissao != 0 ? v.entradaContingencia : QDateTime();
    c.Geral.xJust = v.formaEmissao != 0 ? v.justificativaContingencia : QString();
    c.Geral.Salvar = v.salvar;
    c.Arquivos.PathSalvarConfig = caminho(v.pathSalvar);
    // The document model and layout version are fixed here and are not settings of the file.
    c.Geral.ModeloDF = nfe::moNFe;
    c.Geral.VersaoDF = nfe::ve400;
    c.WebServices.setUF(v.uf);
    // Only 0 selects production; the other option is the test environment.
    c.WebServices.Ambiente = v.ambiente == 0 ? nfe::taProducao : nfe::taHomologacao;
    c.WebServices.Visualizar = v.visualizar;
    c.WebServices.setProxyHost(v.proxyHost);
    c.WebServices.setProxyPort(v.proxyPorta);
    c.WebServices.setProxyUser(v.proxyUser);
    c.WebServices.setProxyPass(v.proxyPass);
    // The DANFE printer is optional: without one, the layout and logo settings are simply not
    // applied.
    if (DUVoNFe1.DANFE) {
        DUVoNFe1.DANFE->SetTipoDANFE(v.danfe == 0 ? nfe::tiRetrato : nfe::tiPaisagem);
        DUVoNFe1.DANFE->Logo = caminho(v.logoMarca);
    }
    // the certificate and the schemas are readied meanwhile, so the first note waits for neither
    DUVoNFe1.Preparar();
}

// Reads the file, configures the component and returns the settings in force. Problems in the file
// surface as the exception thrown by configurarComponenteNFe, in which case nothing is returned.
ConfiguracaoNFe AplicarConfiguracaoNFe(nfe::TDUVoNFe& DUVoNFe1, const QString& arquivo) {
    LeituraConfiguracaoNFe lida = lerConfiguracaoNFe(arquivo);
    configurarComponenteNFe(DUVoNFe1, lida);
    // The serial number is taken back from the component once it is configured, so the caller gets
    // the one the component reports, which need not be the text in the file.
    lida.valores.numSerie = DUVoNFe1.Configuracoes().Certificados.NumeroSerie();
    return lida.valores;
}

ConfiguracaoNFe AplicarConfiguracaoNFe(nfe::TDUVoNFe& DUVoNFe1) {
    return AplicarConfiguracaoNFe(DUVoNFe1, core::arquivoIniPrograma());
}

// Prepares the component and its DANFE printer with the system's common setup and ties them
// together. The INI file is not read here; its values arrive through AplicarConfiguracaoNFe.
ComponentesNFe::ComponentesNFe() {
    nfe::ConfigurarComoNoSistema(DUVoNFe1.Configuracoes());
    nfe::ConfigurarCertificadosDoSistema(DUVoNFe1.SSL);
    nfe::ConfigurarDANFEFRComoNoSistema(DUVoNFeDANFEFR1);
    // The list prints its correction letters with this template until the letter's print sets its own.
    DUVoNFeDANFEFR1.FastFileEvento = QStringLiteral("C:\\Ombrisa\\Server\\NFE\\DANFE\\EVENTOS.fr3");
    // The printer receives the address of a sibling member, so that address is good only as long
    // as this object exists.
    DUVoNFeDANFEFR1.SetDUVoNFe(&DUVoNFe1);
}

}  // namespace fiscal
