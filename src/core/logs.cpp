/*
 * Writes three separate logs: a text file rewritten whole at each entry, audit rows in c000101 and
 * user actions in UCLog. The text log keeps itself short by starting over at a line limit. The
 * audit row relies on the connection it is given to commit, while the UCLog row is committed by a
 * transaction opened here. logUC adds a second attempt that records why the first one failed.
 */
#include "core/logs.h"

#include "core/erro.h"
#include "platform/caminhos.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTime>

namespace core {

namespace {

constexpr int kLimiteLinhas = 3000;

QString linhaLog(const QString& texto) {
    return QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
           QStringLiteral("] : ") + texto;
}

// The application identifier the user-control log has always carried.
const QString kAplicacao = QStringLiteral("Palvex");
constexpr int kTamanhoMensagemUC = 250;  // UCLog.UCMsg

}  // namespace

void gravarLogTexto(const QString& arquivo, const QString& texto) {
    QStringList linhas;
    QFile f(arquivo);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Erro(QStringLiteral("Não foi possível ler o arquivo ") + arquivo);
        const QString conteudo = QString::fromUtf8(f.readAll());
        f.close();
        // The text ends in a newline, so the split leaves an empty last item; kept, it would put a
        // blank line before each new entry and count towards the limit.
        linhas = conteudo.split(QLatin1Char('\n'));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();  // the newline that ends the last line
        // With 2999 lines the new entry becomes number 3000; the next call finds 3000 and leaves
        // two lines, the notice and its own entry.
        if (linhas.size() >= kLimiteLinhas)
            linhas = {linhaLog(QStringLiteral("Limite de Linhas Atingido! Limpando log..."))};
    }
    linhas.append(linhaLog(texto));
    // The file is truncated and written again in full, which is why its old lines had to be read
    // first.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    const QByteArray dados = (linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (f.write(dados) != dados.size())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
}

void Logtxt(const QString& Texto) {
    gravarLogTexto(platform::sDiretorioAplicacao() + QStringLiteral("/logMANAGER.txt"), Texto);
}

void log(db::Conexao& econexao2, const QString& CODUSUARIO, const QString& TABELA, const QString& CODREGISTRO,
         const QString& FUNCAO, const QString& hISTORICO) {
    // The clock is read once, so DATA and HORA belong to the same moment even around midnight.
    // HORA is stored as text.
    const QDateTime agora = QDateTime::currentDateTime();
    db::Consulta q(econexao2, QStringLiteral("insert into c000101 (DATA, HORA, CODUSUARIO, TABELA, CODREGISTRO, "
                                             "FUNCAO, HISTORICO) values (:DATA, :HORA, :CODUSUARIO, :TABELA, "
                                             ":CODREGISTRO, :FUNCAO, :HISTORICO)"));
    q.param(QStringLiteral("DATA"), agora.date())
        .param(QStringLiteral("HORA"), agora.time().toString(QStringLiteral("hh:mm:ss")))
        .param(QStringLiteral("CODUSUARIO"), CODUSUARIO)
        .param(QStringLiteral("TABELA"), TABELA)
        .param(QStringLiteral("CODREGISTRO"), CODREGISTRO.left(10))
        .param(QStringLiteral("FUNCAO"), FUNCAO.left(10))
        .param(QStringLiteral("HISTORICO"), hISTORICO.left(80));
    q.executar();
}

void registrarLogUsuario(db::Conexao& conexao, int idUsuario, const QString& mensagem, int nivel) {
    // A transaction of its own: the row does not wait for, or commit, other work of the caller.
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("insert into UCLog (UCIdUser, UCApplicationId, UCMsg, UCData, UCNivel) "
                                     "values (:USUARIO, :APLICACAO, :MSG, :DATA, :NIVEL)"));
    q.param(QStringLiteral("USUARIO"), idUsuario)
        .param(QStringLiteral("APLICACAO"), kAplicacao)
        .param(QStringLiteral("MSG"), mensagem)
        .param(QStringLiteral("DATA"), QDateTime::currentDateTime())
        .param(QStringLiteral("NIVEL"), nivel);
    q.executar();
    t.confirmar();
}

void logUC(db::Conexao& conexao, int idUsuario, const QString& xmsg, int xnivel) {
    try {
        // The message goes in uncut. If the insert refuses it, the handler below records the
        // refusal in its place.
        registrarLogUsuario(conexao, idUsuario, xmsg, xnivel);
    } catch (const std::exception& e) {
        // the failure's own text names the statement and can be longer than the column
        const auto* erroBanco = dynamic_cast<const db::Erro*>(&e);
        const QString texto = erroBanco ? erroBanco->texto() : QString::fromUtf8(e.what());
        // Cut to the column's size so that its length cannot make this insert fail too. An
        // exception raised here leaves logUC.
        registrarLogUsuario(conexao, idUsuario, texto.left(kTamanhoMensagemUC), 3);
    }
}

}  // namespace core
