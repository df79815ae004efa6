#include "core/configuracao_local.h"

#include "core/segredo.h"
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace core {

const QString kBancoPadrao = QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE.FDB");

namespace {

QString inteiroInvalido(const QString& arquivo, const QString& chave) {
    return QStringLiteral("O arquivo de configuração %1 tem um valor inválido na chave %2: é esperado um número.")
        .arg(arquivo, chave);
}

int umDigito(const QString& linha, const QString& arquivo, const QString& chave) {
    const QString v = linha.mid(8, 1).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw ErroConfiguracao(inteiroInvalido(arquivo, chave));
    return n;
}

// com.ini is a Windows text file: UTF-8 when it decodes cleanly, else Windows-1252.
QString decodificar(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin(bytes);
}

// A database path or host read cut at 50 characters, or a path whose file
// name lost its end, would open another database than the one meant; the
// file is refused instead. An alias (no folder in it) names no file.
void conferirCaminho(const QString& linha, const QString& chave, const QString& arquivo) {
    const QString valor = linha.mid(8).trimmed();
    if (valor.size() > 50)
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 tem na chave %2 um valor de mais de 50 "
                                              "caracteres, que seria lido cortado: %3")
                                   .arg(arquivo, chave, valor));
    if (chave.endsWith(QLatin1String("-001"))) {
        if (valor.isEmpty())
            throw ErroConfiguracao(
                QStringLiteral("O arquivo de configuração %1 não tem valor na chave %2.").arg(arquivo, chave));
        const qsizetype barra = std::max(valor.lastIndexOf(QLatin1Char('\\')), valor.lastIndexOf(QLatin1Char('/')));
        if (barra >= 0 && !valor.mid(barra + 1).contains(QLatin1Char('.')))
            throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 tem na chave %2 um caminho cortado ou "
                                                  "incompleto: %3")
                                       .arg(arquivo, chave, valor));
    }
}

QString arquivoDanificado(const QString& arquivo) {
    return QStringLiteral("O arquivo de configuração %1 está danificado ou não é um arquivo de texto: não foi "
                          "possível ler a chave 999-001 (o banco de dados).")
        .arg(arquivo);
}

}  // namespace

ConfigCom lerComIniTexto(const QString& texto, const QString& nomeArquivo) {
    // an empty or damaged file must never fall back to the default database
    if (texto.trimmed().isEmpty())
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 está vazio: falta a chave 999-001 "
                                              "(o banco de dados).")
                                   .arg(nomeArquivo));
    for (QChar ch : texto)
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\r') && ch != QLatin1Char('\t'))
            throw ErroConfiguracao(arquivoDanificado(nomeArquivo));
    ConfigCom c;
    QString s = texto;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList linhas = s.split(QLatin1Char('\n'));
    for (const QString& linha : linhas) {
        const QString chave = linha.left(7);
        const QString valor = linha.mid(8, 50).trimmed();
        const QString umCaractere = linha.mid(8, 1).trimmed();
        if (chave == QLatin1String("999-001") || chave == QLatin1String("999-002") || chave == QLatin1String("loc-001")
            || chave == QLatin1String("loc-002"))
            conferirCaminho(linha, chave, nomeArquivo);
        if (chave == QLatin1String("999-001")) c.banco = valor;
        else if (chave == QLatin1String("999-002")) c.host = valor;
        else if (chave == QLatin1String("loc-001")) c.bancoRelatorio = valor;
        else if (chave == QLatin1String("loc-002")) c.hostRelatorio = valor;
        else if (chave == QLatin1String("usuario")) c.usuario = valor;
        else if (chave == QLatin1String("img-001")) c.vpasta_img_produto = valor;
        else if (chave == QLatin1String("img-002")) c.vpasta_img_cliente = valor;
        else if (chave == QLatin1String("aju-usu")) c.vnivel_autorizacao = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("usa-nfe")) c.vusa_nfe = umCaractere;
        else if (chave == QLatin1String("cod_nfi")) c.vcod_nfi = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("lan_tot")) c.vlan_tot = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("imp-qnt")) c.vimp_qnt = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("alt_cus")) c.valt_cus = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("des_cli")) c.vdes_cli = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("ver_deb")) c.vver_deb = umCaractere;
        else if (chave == QLatin1String("pdv-loj")) c.vpdv_loj = umCaractere;
        else if (chave == QLatin1String("btn-rec")) c.vbtn_rec = umCaractere;
        else if (chave == QLatin1String("usa-002")) c.oslibera = umCaractere;
        else if (linha.left(4) == QLatin1String("tipo")) c.tipo_conexao = linha.mid(5, 50).trimmed();
        else if (linha.left(5) == QLatin1String("senha")) {
            // the protected form is longer than 50 characters: no cut here
            try {
                c.senha = desproteger(linha.mid(6).trimmed());
            } catch (const ErroSegredo& e) {
                throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 tem um valor inválido na chave senha: %2")
                                           .arg(nomeArquivo, e.texto()));
            }
        }
    }
    return c;
}

ConfigCom lerComIni(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.exists())
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 não foi encontrado.").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw ErroConfiguracao(QStringLiteral("Não foi possível ler o arquivo de configuração %1.").arg(arquivo));
    const QByteArray bytes = f.readAll();
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")
                       || (bytes.size() > 1 && bytes.count('\0') * 4 >= bytes.size());
    if (utf16)
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 está gravado em UTF-16: não foi possível ler "
                                              "a chave 999-001 (o banco de dados). Grave-o como texto ANSI ou UTF-8.")
                                   .arg(arquivo));
    return lerComIniTexto(decodificar(bytes), arquivo);
}

QString legendaServidor(const QString& host) {
    const QString h = host.trimmed();
    if (h == QLatin1String("LOCALHOST"))
        return QStringLiteral("SISTEMA VARLENTO | ENTERPRISE                 [ SERVIDOR LOCAL ]");
    return QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR: ") + h + QStringLiteral(" ]");
}

QString arquivoIniPrograma() {
    const QString exe = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                                     : QStringLiteral("ombrisa");
    return platform::sDiretorioAplicacao() + QLatin1Char('/') + exe + QStringLiteral(".ini");
}

ConfigExe lerConfigExe(const QString& arquivo) {
    ConfigExe c;
    if (!QFileInfo::exists(arquivo))
        return c;
    QSettings ini(arquivo, QSettings::IniFormat);
    c.certificadoNumSerie = ini.value(QStringLiteral("Certificado/NumSerie")).toString();
    c.salvar = ini.value(QStringLiteral("Geral/Salvar"), true).toBool();
    c.pathSalvar = ini.value(QStringLiteral("Geral/PathSalvar")).toString();
    c.logoMarca = ini.value(QStringLiteral("Geral/LogoMarca")).toString();
    c.uf = ini.value(QStringLiteral("WebService/UF"), QStringLiteral("AL")).toString();
    c.visualizar = ini.value(QStringLiteral("WebService/Visualizar"), false).toBool();
    c.raizC = ini.value(QStringLiteral("Caminhos/RaizC")).toString();
    try {
        c.certificadoSenha = desproteger(ini.value(QStringLiteral("Certificado/Senha")).toString());
    } catch (const ErroSegredo& e) {
        throw ErroConfiguracao(QStringLiteral("O arquivo %1 tem um valor inválido na chave Certificado/Senha: %2")
                                   .arg(arquivo, e.texto()));
    }
    return c;
}

QString LeInistr(const QString& arquivo, const QString& sessao, const QString& chave, const QString& padrao) {
    QSettings ini(arquivo, QSettings::IniFormat);
    return ini.value(sessao + QLatin1Char('/') + chave, padrao).toString();
}

}  // namespace core
