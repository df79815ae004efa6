// Subgroups and size numbering.
#include "produtos/grupos.h"

#include "core/codigos.h"
#include "core/texto.h"

namespace produtos {

bool gravarSubgrupo(db::Conexao& conexao, db::Conexao& econexao2, Subgrupo& s, const QString& grupoAtual) {
    if (s.subgrupo.isEmpty())
        return false;
    s.subgrupo = core::maiusculas(s.subgrupo);
    const bool nova = s.codigo.isEmpty();
    if (nova) {
        s.codigo = core::codifica(econexao2, QStringLiteral("000018"));
        s.codgrupo = grupoAtual;
    }
    db::Consulta q(conexao, nova ? QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO, COMISSAO, CODGRUPO) "
                                                  "values (:CODIGO, :SUBGRUPO, :COMISSAO, :CODGRUPO)")
                                 : QStringLiteral("update c000018 set SUBGRUPO = :SUBGRUPO, COMISSAO = :COMISSAO, "
                                                  "CODGRUPO = :CODGRUPO where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), s.codigo)
        .param(QStringLiteral("SUBGRUPO"), s.subgrupo)
        .param(QStringLiteral("COMISSAO"), s.comissao)
        .param(QStringLiteral("CODGRUPO"), s.codgrupo)
        .executar();
    return true;
}

void gravarNumeracao(db::Conexao& conexao, db::Conexao& econexao2, NumeracaoSubgrupo& n,
                     const QString& subgrupoAtual) {
    const bool nova = n.codigo.isEmpty();
    if (nova) {
        n.codigo = core::codifica(econexao2, QStringLiteral("000020"));
        n.codsubgrupo = subgrupoAtual;
    }
    db::Consulta q(conexao, nova ? QStringLiteral("insert into c000020 (CODIGO, NUMERACAO, ORDEM, CODSUBGRUPO) "
                                                  "values (:CODIGO, :NUMERACAO, :ORDEM, :CODSUBGRUPO)")
                                 : QStringLiteral("update c000020 set NUMERACAO = :NUMERACAO, ORDEM = :ORDEM, "
                                                  "CODSUBGRUPO = :CODSUBGRUPO where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), n.codigo)
        .param(QStringLiteral("NUMERACAO"), n.numeracao)
        .param(QStringLiteral("ORDEM"), n.ordem)
        .param(QStringLiteral("CODSUBGRUPO"), n.codsubgrupo)
        .executar();
}

}  // namespace produtos
