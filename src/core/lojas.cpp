// Stores and their database files.
#include "core/lojas.h"

#include "core/documentos.h"

namespace core {

const QString kArquivoServidor = QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE.fdb");

QList<Loja> lerLojas(db::Conexao& conexao) {
    QList<Loja> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, FILIAL, CNPJ, IE, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, "
                                           "OPTANTE_SIMPLES, OPTANTE_SUPER_SIMPLES, EMPRESA_ESTADUAL "
                                           "from c000004 order by CODIGO"));
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("FILIAL")), q.texto(QStringLiteral("CNPJ")),
                  q.texto(QStringLiteral("IE")), q.texto(QStringLiteral("CONTRIBUINTE_IPI")),
                  q.texto(QStringLiteral("SUBSTITUTO_TRIBUTARIO")), q.texto(QStringLiteral("OPTANTE_SIMPLES")),
                  q.texto(QStringLiteral("OPTANTE_SUPER_SIMPLES")), q.texto(QStringLiteral("EMPRESA_ESTADUAL"))});
    return r;
}

QString arquivoBancoLoja(const QString& cnpj) {
    return QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE") + caracteresCnpj(cnpj) + QStringLiteral(".fdb");
}

}  // namespace core
