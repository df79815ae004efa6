/*
 * Lays out the chart of accounts from two lists, the roots and all the other accounts, plus the
 * issuer and the heading row. The heading is saved on the local connection first, because its
 * dataset is read back from there.
 */
#include "caixa/relatorio_plano.h"

#include "core/relatorios.h"

namespace caixa {

// The result goes straight into an order by, so only these two column names may come out.
QString ordemRelatorioPlano(const QString& ordem) {
    return ordem == QLatin1String("CONTA") ? QStringLiteral("CONTA") : QStringLiteral("CLASSIFICACAO");
}

platform::Documento gerarRelatorioPlano(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QString& ordem) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("PLANO DE CONTAS");
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    platform::Dados dados;
    {
        // "is distinct from" in the second query also keeps accounts with a null NIVEL, which "<>
        // 1" would drop.
        db::Consulta q(Conexao, QStringLiteral("select * from c000035 where NIVEL = 1 order by CLASSIFICACAO"));
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsnivel1"), q));
    }
    {
        // the accounts hang under their root by TIPO, which a group and its
        // sub-accounts share with it
        db::Consulta q(Conexao, QStringLiteral("select * from c000035 where NIVEL is distinct from 1 order by ") +
                                    ordemRelatorioPlano(ordem) + QStringLiteral(", CLASSIFICACAO, CODIGO"));
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsconta"), q));
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000035.fr3"), platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dados);
}

}  // namespace caixa
