#include "core/codigos.h"

#include "core/erro.h"

#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace core {

namespace {

// Another workstation drawing the same counter holds its row for the length
// of one statement; a short random pause and another try get past it. The
// two seconds stay above the engine's DeadlockTimeout (db/motor.cpp), after
// which a dead workstation's locks are released.
template <typename F>
auto repetirSeConflito(F sentenca) {
    using namespace std::chrono;
    const auto fim = steady_clock::now() + milliseconds(2000);
    for (int tentativa = 0;; ++tentativa) {
        try {
            return sentenca();
        } catch (const db::Erro& e) {
            const bool passageiro = e.ehConflitoDeBloqueio() || e.ehChaveDuplicada();
            if (!passageiro || steady_clock::now() >= fim)
                throw;
        }
        const int teto = std::min(2 << std::min(tentativa, 5), 50);
        std::this_thread::sleep_for(milliseconds(1 + QRandomGenerator::global()->bounded(teto)));
    }
}

}  // namespace

QString zerarcodigo(const QString& codigo, int Qtde) { return codigo.rightJustified(Qtde, QLatin1Char('0')); }

QString codifica(db::Conexao& econexao2, const QString& TABELA) {
    const qint64 valor = repetirSeConflito([&]() -> qint64 {
        // Reading and raising the counter is one statement, so two draws
        // never see the same value.
        // prepared once per connection: a draw is then one round trip
        db::Consulta& u = econexao2.preparada(QStringLiteral("update c000000 set SEQUENCIA = case when SEQUENCIA >= 1 "
                                                             "then SEQUENCIA + 1 else 2 end where CODIGO = :CODIGO "
                                                             "returning old.SEQUENCIA"));
        u.param(0, TABELA);
        if (u.executar() > 0)
            return u.ehNulo(QStringLiteral("SEQUENCIA")) ? 1 : std::max<qint64>(u.inteiro(QStringLiteral("SEQUENCIA")), 1);
        // No counter yet; a first draw elsewhere at the same moment makes
        // this a duplicate key, and the retry takes the update path.
        db::Consulta& i = econexao2.preparada(QStringLiteral("insert into c000000 (CODIGO, TABELA, SEQUENCIA) "
                                                             "values (:CODIGO, 'Criado Automaticamente', 2)"));
        i.param(0, TABELA).executar();
        return 1;
    });
    return zerarcodigo(QString::number(valor), 6);
}

QStringList codificaBloco(db::Conexao& econexao2, const QString& TABELA, int quantidade) {
    if (quantidade < 0)
        throw Erro(QStringLiteral("Quantidade de códigos inválida: %1").arg(quantidade));
    if (quantidade == 0)
        return {};
    const qint64 primeiro = repetirSeConflito([&]() -> qint64 {
        db::Consulta& u = econexao2.preparada(QStringLiteral("update c000000 set SEQUENCIA = case when SEQUENCIA >= 1 "
                                                             "then SEQUENCIA + :N else :N + 1 end where CODIGO = :CODIGO "
                                                             "returning old.SEQUENCIA"));
        u.param(QStringLiteral("CODIGO"), TABELA).param(QStringLiteral("N"), quantidade);
        if (u.executar() > 0)
            return u.ehNulo(QStringLiteral("SEQUENCIA")) ? 1 : std::max<qint64>(u.inteiro(QStringLiteral("SEQUENCIA")), 1);
        db::Consulta& i = econexao2.preparada(QStringLiteral("insert into c000000 (CODIGO, TABELA, SEQUENCIA) "
                                                             "values (:CODIGO, 'Criado Automaticamente', :SEGUINTE)"));
        i.param(QStringLiteral("CODIGO"), TABELA).param(QStringLiteral("SEGUINTE"), qint64(quantidade) + 1).executar();
        return 1;
    });
    QStringList r;
    r.reserve(quantidade);
    for (int k = 0; k < quantidade; ++k)
        r << zerarcodigo(QString::number(primeiro + k), 6);
    return r;
}

bool devolverCodigo(db::Conexao& econexao2, const QString& TABELA, const QString& codigo) {
    bool ok = false;
    const qint64 numero = codigo.toLongLong(&ok);
    if (!ok)
        return false;
    return repetirSeConflito([&] {
        db::Consulta u(econexao2, QStringLiteral("update c000000 set SEQUENCIA = SEQUENCIA - 1 "
                                                 "where CODIGO = :CODIGO and SEQUENCIA = :SEGUINTE"));
        u.param(QStringLiteral("CODIGO"), TABELA).param(QStringLiteral("SEGUINTE"), numero + 1);
        return u.executar() > 0;
    });
}

}  // namespace core
