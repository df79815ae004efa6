// The IBGE municipality table shipped inside the program.
#include "nfe/municipios.h"

#include "nfe/textos.h"

#include <QFile>
#include <QHash>

#include <stdexcept>

namespace nfe {

namespace {

// Reads the municipality table from the program's resources on first use and keeps it until the
// program ends. The rows stay in file order in a list, and a hash maps each code to its position
// there, so a search by code is direct while a search by name walks the list.
struct Tabela {
    QList<Municipio> lista;
    QHash<int, qsizetype> porCodigo;
};

QString chaveNome(const QString& nome) { return Aparar(RetirarAcentos(nome)).toUpper(); }

const Tabela& tabela() {
    // A static local is built once, even with several threads; if the resource cannot be opened
    // the exception leaves it unbuilt and the next call tries again.
    static const Tabela t = [] {
        Tabela r;
        QFile f(QStringLiteral(":/nfe/municipios-ibge.csv"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("tabela de municípios ausente do programa");
        f.readLine();  // codigo_ibge;nome;uf
        while (!f.atEnd()) {
            const QStringList campos = QString::fromUtf8(f.readLine()).trimmed().split(u';');
            if (campos.size() != 3)
                continue;
            // The list size before the append is the position the new row will get, so these two
            // lines must keep their order.
            r.porCodigo.insert(campos[0].toInt(), r.lista.size());
            r.lista.append({campos[0].toInt(), campos[1], campos[2]});
        }
        return r;
    }();
    return t;
}

}  // namespace

const QList<Municipio>& TabelaMunicipios() { return tabela().lista; }

const Municipio* MunicipioDoCodigo(int codigo) {
    const auto& t = tabela();
    const auto it = t.porCodigo.constFind(codigo);
    // The pointer leads into the static list: it stays valid and must not be deleted by the
    // caller.
    return it == t.porCodigo.constEnd() ? nullptr : &t.lista[*it];
}

int CodigoDoMunicipio(const QString& nome, const QString& uf) {
    const QString procurado = chaveNome(nome);
    if (procurado.isEmpty())
        return 0;
    // The state must match exactly; it is tested first, which spares normalising the names of
    // other states.
    for (const auto& m : tabela().lista)
        if (m.uf == uf && chaveNome(m.nome) == procurado)
            return m.codigo;
    return 0;
}

}  // namespace nfe
