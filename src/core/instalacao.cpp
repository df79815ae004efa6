/*
 * Builds the database files of a new installation by running folders of SQL scripts on freshly
 * created databases. prepararInstalacao decides which files are missing and hands each to
 * criarBancoNovo, which creates it, opens it and lets aplicarEsquema run the scripts folder by
 * folder. Order matters throughout: folders run as listed and scripts by name. Errors travel up as
 * exceptions, and prepararInstalacao removes the unfinished file on the way.
 */
#include "core/instalacao.h"

#include "core/modulo.h"
#include "db/banco.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

QString pastaEsquema() {
    const QString env = qEnvironmentVariable("OMBRISA_SCHEMA");
    return env.isEmpty() ? platform::sDiretorioAplicacao() + QStringLiteral("/schema") : env;
}

// Names sort as text, so "10.sql" would run before "2.sql"; numbers in script names need leading
// zeros. A folder that does not exist gives an empty list, which aplicarEsquema turns into an
// error.
QStringList scriptsEsquema(const QString& subpasta) {
    QDir d(pastaEsquema() + QLatin1Char('/') + subpasta);
    QStringList r;
    for (const QString& nome : d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        r << d.filePath(nome);
    return r;
}

void aplicarEsquema(db::Conexao& c, const QStringList& subpastas) {
    for (const QString& sub : subpastas) {
        const QStringList arquivos = scriptsEsquema(sub);
        if (arquivos.isEmpty())
            throw db::Erro(QStringLiteral("Nenhum script de banco de dados em ") + pastaEsquema() + QLatin1Char('/') + sub);
        for (const QString& arquivo : arquivos) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw db::Erro(QStringLiteral("Não foi possível ler ") + arquivo);
            try {
                db::executarScript(c, QString::fromUtf8(f.readAll()));
            } catch (const db::Erro& e) {
                // The script's path goes in front of the message, and the codes are kept for
                // callers that test them.
                throw db::Erro(arquivo + QStringLiteral(": ") + e.texto(), e.codigos());
            }
        }
    }
}

void criarBancoNovo(const db::Parametros& p, const QStringList& subpastas) {
    if (p.host.isEmpty())
        QDir().mkpath(QFileInfo(p.arquivo).absolutePath());
    db::criarBanco(p);
    db::Conexao c(db::Modo::Explicito);
    c.abrir(p);
    aplicarEsquema(c, subpastas);
    c.fechar();
}

QStringList pastasBancoPrincipal() {
    return {QStringLiteral("principal"), QStringLiteral("relatorio"), QStringLiteral("inicial")};
}

QStringList prepararInstalacao(const ConfigCom& config) {
    QStringList criados;
    auto garantir = [&](const QString& caminho, const QStringList& subpastas) {
        const db::Parametros p = parametrosBanco(QString(), caminho, config);
        // An existing file is neither touched nor reported, so a repeated run makes only what is
        // missing.
        if (QFileInfo::exists(p.arquivo))
            return;
        try {
            criarBancoNovo(p, subpastas);
        } catch (...) {
            QFile::remove(p.arquivo);  // never leave a half-made database behind
            throw;
        }
        criados << p.arquivo;
    };
    // The report tables also live in the main files: the report database
    // names the main file unless com.ini says otherwise.
    const QStringList completo = pastasBancoPrincipal();
    // The main file goes first: if the report setting names the same file, it is made here with
    // all three folders and the last call skips it.
    garantir(config.banco, completo);
    garantir(QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASEREF.fdb"), completo);
    garantir(config.bancoRelatorio, {QStringLiteral("relatorio")});
    return criados;
}

}  // namespace core
