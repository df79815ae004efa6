// Start-up steps of the main window.
#include "core/inicializacao.h"
#include "core/lojas.h"

#include "core/erro.h"
#include "core/modulo.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QRandomGenerator>
#include <thread>

namespace core {

// An empty host means a local database. The names are compared without regard to case, the IP
// address exactly as written.
bool ehEstacaoCliente(const QString& host, const QString& nomeComputador, const QString& ip) {
    return !host.isEmpty() && host.toUpper() != QStringLiteral("LOCALHOST") && host.toUpper() != nomeComputador.toUpper()
           && host != ip;
}

// Returns -1, 0 or 1. Parts are compared as numbers, so "1.10" is above "1.9", and missing parts
// count as zero, so "2" equals "2.0". A part that is no number also counts as zero. An empty
// version ranks below a filled one, even "0".
int compararVersoes(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa[i].toLongLong() : 0, y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QStringList avisosContingencia(db::Conexao& conexao) {
    QStringList r;
    db::Consulta q(conexao, QStringLiteral("select PDV, QUANTIDADE from c000134"));
    // A null quantity is skipped like zero, so only tills with something pending produce a
    // message.
    while (q.proxima())
        if (!q.ehNulo(QStringLiteral("QUANTIDADE")) && q.inteiro(QStringLiteral("QUANTIDADE")) > 0)
            r.append(QStringLiteral("Atenção, o PDV ") + q.texto(QStringLiteral("PDV")) + QStringLiteral(" possui ")
                     + QString::number(q.inteiro(QStringLiteral("QUANTIDADE"))) + QStringLiteral(" contingencias."));
    return r;
}

QString nomeBancoNoServidor(const QString& host, const QString& arquivo) {
    // "BASE" replaces the path only when a host is given; a local database still needs its real
    // file name.
    if (!host.trimmed().isEmpty() && arquivo.compare(kArquivoServidor, Qt::CaseInsensitive) == 0)
        return QStringLiteral("BASE");
    return arquivo;
}

void abrirBancoPrincipal(Tfrmmodulo& modulo, const QString& arquivo) {
    const QString host = modulo.config.host.value_or(QString());
    const db::Parametros p = parametrosBanco(host, nomeBancoNoServidor(host, arquivo), modulo.config);
    // The file can be looked for only when it is local; with a host, the path belongs to the
    // server's disk.
    if (host.isEmpty() && !QFile::exists(p.arquivo))
        throw Erro(QStringLiteral("Banco de dados não encontrado: ") + arquivo);
    // the start opened this very database a moment ago (the secondary
    // connections may still be attaching it): attaching it again three times
    // would only cost the user time
    const auto mesmo = [&p](const db::Conexao& c) {
        const db::Parametros& a = c.parametros();
        return c.abertaOuAbrindo() && a.host == p.host && a.arquivo == p.arquivo && a.usuario == p.usuario
               && a.senha == p.senha;
    };
    // All three connections must already point at the same host, file, user and password; a single
    // mismatch reopens the main one and then calls Recomunicar.
    if (mesmo(modulo.Conexao) && mesmo(modulo.econexao2) && mesmo(modulo.conn))
        return;
    modulo.Conexao.fechar();
    modulo.Conexao.abrir(p);
    Recomunicar(modulo);
}

bool inventarioGerado(db::Conexao& conexao, int ano) {
    // Asks for one row at most, since existence is enough; an inventory of whichever month of the
    // year counts.
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from inventario where ano = :ANO"));
    q.param(QStringLiteral("ANO"), ano);
    return q.proxima();
}

QString perguntaInventario(int ano) {
    return QStringLiteral("O Inventário de ") + QString::number(ano) + QStringLiteral(" Ainda Não foi Gerado.")
           + QStringLiteral("\n        Deseja Criar o Inventário Agora?");
}

// Refuses an existing month, reports the products to `progresso` if given, then inserts the rows,
// all in one transaction committed at the end. Returns the number of rows inserted, which is zero
// when no product qualifies.
int gerarInventario(db::Conexao& conexao, const GeracaoInventario& g,
                    const std::function<void(const QString&)>& progresso) {
    db::Transacao t(conexao);
    {
        // Guards against a second inventory for the same month and year. The month is padded in
        // the message, so March 2024 reads "03/2024".
        db::Consulta existe(t, QStringLiteral("select count(*) N from inventario where ano = :ANO and mes = :MES"));
        existe.param(QStringLiteral("ANO"), g.ano).param(QStringLiteral("MES"), g.mes);
        const qint64 n = existe.proxima() ? existe.inteiro(QStringLiteral("N")) : 0;
        if (n > 0)
            throw Erro(QStringLiteral("O inventário de %1/%2 já existe (%3 produtos)! Nada foi gravado.")
                           .arg(g.mes, 2, 10, QLatin1Char('0')).arg(g.ano).arg(n));
    }
    // Shared by the progress listing and the insert so both pick products by the same rule. With
    // COM_ESTOQUE at 0 the first half of the condition is true and stock is ignored; at 1 only
    // products with stock above zero remain.
    const QString filtro = QStringLiteral("from c000025 prod join c000100 est on est.CODPRODUTO = prod.CODIGO "
                                          "where prod.SITUACAO = 0 and (:COM_ESTOQUE = 0 or est.ESTOQUE_ATUAL > 0)");
    if (progresso) {
        db::Consulta produtos(t, QStringLiteral("select prod.CODIGO, prod.PRODUTO ") + filtro
                                     + QStringLiteral(" order by prod.PRODUTO"));
        produtos.param(QStringLiteral("COM_ESTOQUE"), g.comEstoque ? 1 : 0);
        // The names are shown before the insert runs, so reaching the last one doesn't mean the
        // rows are written. Each is cut to 30 characters.
        while (produtos.proxima())
            progresso(QString(9, QLatin1Char(' ')) + produtos.texto(QStringLiteral("CODIGO")) + QLatin1Char(' ')
                      + produtos.texto(QStringLiteral("PRODUTO")).left(30));
    }
    // one statement: the server writes every row, so a large catalogue costs
    // little more than inserting the rows themselves
    db::Consulta ins(t, QStringLiteral("insert into inventario (data, data_posterior, ano, mes, tipo, codproduto, "
                                       "produto, unidade, cst, aliquota, estoque, custo, venda, total) "
                                       "select :DATA, :POSTERIOR, :ANO, :MES, prod.TIPO, prod.CODIGO, prod.PRODUTO, "
                                       "prod.UNIDADE, prod.CST, prod.ALIQUOTA, est.ESTOQUE_ATUAL, prod.PRECOCUSTO, "
                                       "prod.PRECOVENDA, est.ESTOQUE_ATUAL * prod.PRECOCUSTO ") + filtro);
    // COM_ESTOQUE belongs to the shared filter and must be set here as well as in the listing. The
    // total is computed by the server: 10 in stock at a cost of 2.50 gives 25.00, and a null stock
    // or cost gives a null total.
    ins.param(QStringLiteral("DATA"), g.data).param(QStringLiteral("POSTERIOR"), g.posterior)
        .param(QStringLiteral("ANO"), g.ano).param(QStringLiteral("MES"), g.mes)
        .param(QStringLiteral("COM_ESTOQUE"), g.comEstoque ? 1 : 0);
    const int n = ins.executar();
    t.confirmar();
    return n;
}

int gerarInventario(db::Conexao& conexao, int ano, const std::function<void(const QString&)>& progresso) {
    // Year-end inventory: for 2024 it is dated 31/12/2024 with 01/01/2025 as the following date,
    // and includes products without stock.
    const QDate data(ano, 12, 31);
    return gerarInventario(conexao, GeracaoInventario{ano, 12, false, data, data.addDays(1)}, progresso);
}

// Retries while the row is locked by someone else, until `limite` has passed. The deadline is
// tested only after a failed attempt, so at least one is made even with a limit of zero, and the
// call may run past the limit by a pause and an attempt. False means no row has that code, which
// is not retried.
bool datarCaixaGeral(db::Conexao& conexao, const QDate& hoje, std::chrono::milliseconds limite) {
    // The steady clock keeps the deadline right if the system time is changed meanwhile.
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        try {
            // a short transaction of its own: nothing else pending on the
            // connection is committed with it
            db::Transacao t(conexao);
            db::Consulta q(t, QStringLiteral("update c000045 set DATA = :HOJE where upper(CODIGO) = '000099'"));
            q.param(QStringLiteral("HOJE"), QDateTime(hoje, QTime(0, 0)));
            const int n = q.executar();
            t.confirmar();
            return n > 0;
        } catch (const db::Erro& e) {
            // Errors other than a lock conflict go straight to the caller, as does the last
            // conflict once time is up.
            if (!e.ehConflitoDeBloqueio() || std::chrono::steady_clock::now() >= fim)
                throw;
        }
        // Waits 20 to 99 ms, at random so that stations colliding on the row don't retry in step.
        // By now the failed attempt's transaction object has been destroyed, so the pause is spent
        // outside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + QRandomGenerator::system()->bounded(80)));
    }
}

}  // namespace core
