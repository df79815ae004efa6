/*
 * Runs the text file exports behind the screens' commands and tells the user how they ended.
 * Carriers and products share one helper that receives the writing step as a function, while the
 * invoice export first asks for confirmation and a file name. They work on the module's shared
 * connection and roll it back with desfazer, after success as well as after a caught error.
 */
#include "cadastros/ui/arquivo_texto_nfe.h"

#include "cadastros/arquivo_texto_nfe.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <functional>

namespace fiscal {

namespace {

// A registration file written by `exportar`; its outcome told as the screens tell it.
void exportarCadastro(const QString& nome, const std::function<bool(db::Conexao&)>& exportar) {
    core::Tfrmmodulo& m = core::frmmodulo();
    bool ok = false;
    try {
        ok = exportar(m.Conexao);
        m.Conexao.desfazer();
    } catch (const core::Erro& e) {
        // Rolled back before the message, so that no transaction stays open while the box waits
        // for the user.
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // An export can also fail without an exception by returning false; that case gets its own
    // message here.
    if (ok)
        core::dialogos().informacao(QStringLiteral("Aviso"),
                                    QStringLiteral("Arquivo de %1 criado com sucesso!").arg(nome));
    else
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Houve falha na criação do arquivo de %1!").arg(nome));
}

}  // namespace

void exportarNotaTxtDaLista(const QString& codigo, const QString& numero) {
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"),
                                   QStringLiteral("Confirma a exportação desta nota fiscal para o sistema de Emissão "
                                                  "de Nota Fiscal Eletrônica?")))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // Read before the file name is asked for, so an invoice that can't be read stops here. The
        // rollback that follows keeps the transaction from staying open behind the input box.
        const NotaTxt nota = lerNotaTxt(m.Conexao, codigo);
        m.Conexao.desfazer();
        const QString proposto = QStringLiteral("NF") + numero + QStringLiteral(".txt");
        // Number 123 proposes "NF123.txt". A name that is blank after trimming also falls back to
        // it, so the export always gets a name.
        QString arquivo = core::dialogos().pedirTexto(QStringLiteral("NFe"), QStringLiteral("Nome do Arquivo"), proposto)
                              .value_or(proposto)
                              .trimmed();
        if (arquivo.isEmpty())
            arquivo = proposto;
        exportarNotaFiscalTxt(m.Conexao, nota, arquivo);
        m.Conexao.desfazer();
        core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Arquivo de Nota Fiscal criado com sucesso!"));
    } catch (const core::Erro& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
    } catch (const db::Erro& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void exportarTransportadoresDaTela(const std::optional<QString>& codigo) {
    // The lambda may capture by reference because the helper calls it before returning.
    exportarCadastro(QStringLiteral("TRANSPORTADOR"), [&](db::Conexao& c) {
        return exportarTransportadoresTxt(c, QStringLiteral("TRANSPORTADOR.txt"), codigo);
    });
}

void exportarProdutosDaTela(const std::optional<QString>& codigo) {
    exportarCadastro(QStringLiteral("PRODUTO"),
                     [&](db::Conexao& c) { return exportarProdutosTxt(c, QStringLiteral("PRODUTO.txt"), codigo); });
}

}  // namespace fiscal
