// The printout of the user activity log.
#include "core/relatorio_log.h"

#include "core/relatorios.h"

#include <QFile>

namespace core {

platform::Dataset consultarLogAcesso(db::Conexao& Conexao, const QDate& DATAI, const QDate& DATAF)
{
    db::Consulta q(Conexao, QStringLiteral(
        "SELECT L.DATA, L.HORA, L.CODUSUARIO, L.TABELA, L.CODREGISTRO, L.FUNCAO, L.HISTORICO, U.USUARIO "
        "FROM c000101 L JOIN c000003 U ON U.CODIGO = L.CODUSUARIO "
        "WHERE L.DATA BETWEEN :DATAI AND :DATAF ORDER BY L.DATA, L.HORA"));
    q.param(QStringLiteral("DATAI"), DATAI).param(QStringLiteral("DATAF"), DATAF);
    // The rows are copied into the dataset here, so the result does not depend on q once this
    // returns.
    return datasetDeConsulta(QStringLiteral("FSLOG"), q);
}

platform::Modelo layoutLogAcesso()
{
    // The same text as the shipped rel/f000189.xml, compiled in.
    QFile f(QStringLiteral(":/rel/f000189.xml"));
    // Throwing stops montarLogAcesso before it runs a query, because the template is obtained
    // first.
    if (!f.open(QIODevice::ReadOnly)) throw platform::ErroRelatorio(QStringLiteral("Layout do log indisponível."));
    return platform::lerModelo(f.readAll());
}

platform::Documento montarLogAcesso(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QDate& DATAI,
                                    const QDate& DATAF)
{
    // layoutLogAcesso is passed as a function, not called here, so the built-in layout is read
    // only if abrirModelo asks for it.
    const platform::Modelo modelo = platform::abrirModelo(QStringLiteral("rel\\f000189.fr3"),
                                                          platform::SemModelo::LayoutProprio, layoutLogAcesso);
    platform::Dados dados;
    dados.definir(consultarLogAcesso(Conexao, DATAI, DATAF));
    dados.definir(datasetEmitente(Conexao));
    // Read back from L000003 on the report connection, so the caller must have written the heading
    // lines there before this runs; the log and the issuer come from the main connection.
    dados.definir(datasetRelatorio(ConexaoLocal));
    return platform::montar(modelo, dados);
}

}  // namespace core
