/*
 * Moves serials in c000022 between in stock and written off, and adds new ones. On the product
 * page a change takes two steps: baixarOuRetornarSerial alters the serial in memory and returns an
 * operation, and the function built by escritaSeriais later replays the operations against the
 * table with their stock movements. The inclusion sheet takes a separate path and commits at once.
 * Its rows carry the kSerialAvulso mark, which is also the condition for deleting a serial.
 */
#include "produtos/serial.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "produtos/movimento_estoque.h"

namespace produtos {

const char* const kSerialVendido = "Este serial já foi vendido! Impossível BAIXAR/RETORNAR o mesmo!";
const char* const kSerialAvulso = "AVULSO";

QList<Serial> lerSeriais(db::Conexao& conexao, const QString& codproduto) {
    // The null test is needed because in SQL a null SITUACAO compared with <> 4 is not true, so
    // those rows would drop out of the list.
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SERIAL, NUMERONOTA, CODNOTA, CLIENTE, PRECOCUSTO, PRECOVENDA, "
                                           "DATACOMPRA, DATAVENDA, SITUACAO from c000022 where CODPRODUTO = :P and "
                                           "(SITUACAO is null or SITUACAO <> 4) order by CODIGO"));
    q.param(QStringLiteral("P"), codproduto);
    QList<Serial> r;
    while (q.proxima()) {
        Serial s;
        s.codigo = q.texto(QStringLiteral("CODIGO"));
        s.serial = q.texto(QStringLiteral("SERIAL"));
        s.numeronota = q.texto(QStringLiteral("NUMERONOTA"));
        s.codnota = q.texto(QStringLiteral("CODNOTA"));
        s.cliente = q.texto(QStringLiteral("CLIENTE"));
        s.precocusto = q.moeda(QStringLiteral("PRECOCUSTO"));
        s.precovenda = q.moeda(QStringLiteral("PRECOVENDA"));
        s.datacompra = q.dataHora(QStringLiteral("DATACOMPRA"));
        s.datavenda = q.dataHora(QStringLiteral("DATAVENDA"));
        s.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
        r.append(s);
    }
    return r;
}

std::optional<OperacaoSerial> baixarOuRetornarSerial(db::Conexao& econexao2, Serial& s, const QString& usuario,
                                                     const QDateTime& hoje, core::Moeda custo) {
    if (s.situacao == 2)
        throw core::Erro(QString::fromUtf8(kSerialVendido));
    if (s.situacao != 1 && s.situacao != 3)
        return std::nullopt;
    OperacaoSerial o;
    // The action is taken from the situation before the code below overwrites it. Pressing twice
    // on a serial in stock gives 1 to 3 and then 3 to 1, two operations that must be replayed in
    // that order.
    o.acao = s.situacao == 1 ? AcaoSerial::Baixar : AcaoSerial::Retornar;
    o.codigoSerial = s.codigo;
    o.usuario = usuario;
    o.data = hoje;
    o.custo = custo;
    o.codigoMovimento = core::codifica(econexao2, QStringLiteral("000032"));
    if (o.acao == AcaoSerial::Baixar) {
        // These values mirror the update in escritaSeriais; change both together, or the page will
        // show something other than what is saved.
        s.situacao = 3;
        s.cliente = QStringLiteral("BAIXADO - ") + usuario;
        s.datavenda = hoje;
    } else {
        s.situacao = 1;
        s.cliente.clear();
        s.datavenda = QDateTime();
    }
    return o;
}

bool serialExcluivel(const Serial& s) { return s.codnota == QLatin1String(kSerialAvulso); }

EscritaProduto escritaSeriais(const QList<OperacaoSerial>& operacoes, db::Conexao& econexao2) {
    // The operations are copied, but econexao2 is held by reference and must outlive the returned
    // function.
    return [operacoes, &econexao2](db::Conexao& conexao, const QString& codproduto) {
        for (const OperacaoSerial& o : operacoes) {
            if (o.acao == AcaoSerial::Excluir) {
                // The AVULSO condition is repeated in the statement, so a serial with another
                // CODNOTA stays even if its delete was queued. The row count is not checked, and
                // no movement is written.
                db::Consulta d(conexao, QStringLiteral("delete from c000022 where CODIGO = :C and CODNOTA = :A"));
                d.param(QStringLiteral("C"), o.codigoSerial).param(QStringLiteral("A"), QString::fromLatin1(kSerialAvulso));
                d.executar();
                continue;
            }
            const bool baixa = o.acao == AcaoSerial::Baixar;
            // The expected old situation is part of the where clause: 1 for a write-off, 3 for a
            // return. If the row has moved on, the update touches nothing and the count of 0
            // exposes it.
            db::Consulta u(conexao, QStringLiteral("update c000022 set SITUACAO = :NOVA, CLIENTE = :CL, DATAVENDA = :D "
                                                   "where CODIGO = :C and SITUACAO = :ERA"));
            u.param(QStringLiteral("NOVA"), baixa ? 3 : 1)
                .param(QStringLiteral("CL"), baixa ? QVariant(QStringLiteral("BAIXADO - ") + o.usuario) : QVariant())
                .param(QStringLiteral("D"), baixa ? QVariant(o.data) : QVariant())
                .param(QStringLiteral("C"), o.codigoSerial)
                .param(QStringLiteral("ERA"), baixa ? 1 : 3);
            if (u.executar() == 0) {
                // sold or changed on another desk since the page read it
                db::Consulta q(conexao, QStringLiteral("select SERIAL, SITUACAO from c000022 where CODIGO = :C"));
                q.param(QStringLiteral("C"), o.codigoSerial);
                // The second read only chooses the message: situation 2 gets the sold text,
                // another situation the general one. Either way the exception stops the remaining
                // operations.
                if (q.proxima() && q.inteiro(QStringLiteral("SITUACAO")) == 2)
                    throw core::Erro(QString::fromUtf8(kSerialVendido));
                throw core::Erro(QStringLiteral("O serial %1 foi alterado em outro terminal. Cancele e refaça a operação.")
                                     .arg(q.texto(QStringLiteral("SERIAL"))));
            }
            // The movement is written only after the serial row has changed. The quantity is 1
            // both ways, so the kind, 5 or 8, tells the direction, and unit and total are the same
            // cost, the one held since the change was made.
            Movimento m;
            m.codigo = o.codigoMovimento;
            m.codproduto = codproduto;
            m.data = o.data;
            m.movimento = baixa ? 5 : 8;
            m.codvendedor = o.usuario;
            m.qtde = 1;
            m.unitario = o.custo;
            m.total = o.custo;
            gravarMovimento(conexao, econexao2, m);
        }
    };
}

void gravarFichaSerial(db::Conexao& conexao, db::Conexao& econexao2, const QString& codproduto, const FichaSerial& f) {
    // A supplier of "000000" counts as none, just like a blank one.
    const QString fornecedor = f.codfornecedor.trimmed();
    if (fornecedor.isEmpty() || fornecedor == QLatin1String("000000"))
        throw core::Erro(QStringLiteral("Favor informar o fornecedor!"));
    // The trimmed text is what is measured and stored, so spaces around a serial do not count
    // towards its 30 characters.
    QStringList seriais;
    for (const QString& s : f.seriais)
        if (!s.trimmed().isEmpty())
            seriais << s.trimmed();
    if (seriais.isEmpty())
        throw core::Erro(QStringLiteral("Favor informar um serial!"));
    // checked before anything is written, so the sheet is never half-kept
    if (f.numeronota.size() > 6)
        throw core::Erro(QStringLiteral("O número da nota fiscal não pode ter mais de 6 caracteres!"));
    for (const QString& s : seriais)
        if (s.size() > 30)
            throw core::Erro(QStringLiteral("O serial \"%1\" tem mais de 30 caracteres!").arg(s));
    // One code is drawn per serial, and the loop pairs them by position: three serials take codes
    // 0, 1 and 2 of the block. The blanks must therefore be gone before the block is sized.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000022"), static_cast<int>(seriais.size()));
    db::Transacao t(conexao);
    for (qsizetype i = 0; i < seriais.size(); ++i) {
        db::Consulta q(t, QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, PRECOCUSTO, SITUACAO, "
                                         "DATACOMPRA, NUMERONOTA, CODFORNECEDOR, CODNOTA) values (:C, :P, :S, 1, :CUSTO, "
                                         "1, :D, :N, :F, :A)"));
        q.param(QStringLiteral("C"), codigos.at(i))
            .param(QStringLiteral("P"), codproduto)
            .param(QStringLiteral("S"), seriais.at(i))
            .param(QStringLiteral("CUSTO"), f.precocusto)
            .param(QStringLiteral("D"), f.data.isValid() ? QVariant(f.data) : QVariant())
            .param(QStringLiteral("N"), f.numeronota)
            .param(QStringLiteral("F"), fornecedor)
            .param(QStringLiteral("A"), QString::fromLatin1(kSerialAvulso))
            .executar();
    }
    // Reached only when every insert has run; an exception in the loop leaves before the commit.
    t.confirmar();
}

}  // namespace produtos
