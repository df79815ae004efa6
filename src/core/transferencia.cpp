/*
 * Copies tables of an earlier system, kept as dBASE or Paradox files, into the database, and holds
 * a few maintenance jobs on the target tables. A map from mapasTransferencia names the source
 * file, the target table and the paired fields; transferir reads the whole source through
 * lerTabelaOrigem, checks the map against both structures and only then inserts row by row. Values
 * pass through textoDe while reading and through paraColuna before binding. Errors in finding or
 * reading the source and in inserting a row come out as Erro with the table's name in the text.
 */
#include "core/transferencia.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/comparador_estrutura.h"
#include "core/caminho_configurado.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "platform/dbf.h"
#include "platform/paradox.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <cmath>

namespace core {

namespace {

QStringList lista(const char* campos) { return QString::fromLatin1(campos).split(QLatin1Char(';')); }

// camposOrigem and camposDestino are paired by position and must have the same length. Both stay
// empty when camposOrigem is "", which transferir takes as "copy the fields with equal names".
// zerar lists target columns, not source fields.
MapaTransferencia mapa(const char* botao, const char* origem, const char* destino, const char* camposOrigem,
                       const char* camposDestino, const char* zerar = "", bool grade = false) {
    MapaTransferencia m;
    m.botao = QString::fromUtf8(botao);
    m.origem = QString::fromLatin1(origem);
    m.destino = QString::fromLatin1(destino);
    if (*camposOrigem) {
        m.camposOrigem = lista(camposOrigem);
        m.camposDestino = lista(camposDestino);
    }
    if (*zerar)
        m.zerar = lista(zerar);
    m.grade = grade;
    return m;
}

// Recognises dBASE by its header, as the format has no long signature: a known version byte, a
// plausible month and day of last update, and sizes that can hold at least one field-less header
// and a record.
bool ehDbf(const QByteArray& cabecalho) {
    if (cabecalho.size() < 33)
        return false;
    const auto byte = [&](int i) { return static_cast<unsigned char>(cabecalho[i]); };
    static const QList<int> versoes = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    // Both sizes are stored low byte first: bytes 0x41 0x01 give 0x0141, that is 321.
    const int tamanhoCabecalho = byte(8) | byte(9) << 8;
    const int tamanhoRegistro = byte(10) | byte(11) << 8;
    return versoes.contains(byte(0)) && byte(2) >= 1 && byte(2) <= 12 && byte(3) >= 1 && byte(3) <= 31
           && tamanhoCabecalho >= 33 && tamanhoRegistro >= 1;
}

// Compares names without regard to case, so "cp0010" finds "CP0010.DBF", while a map name that
// already has its extension matches directly. The first match in the directory listing wins; an
// empty result means no file.
QString arquivoOrigem(const QString& pasta, const QString& nome) {
    const QString alvo = nome.toLower();
    const QDir dir(pasta);
    for (const QString& f : dir.entryList(QDir::Files)) {
        const QString l = f.toLower();
        if (l == alvo || l == alvo + QStringLiteral(".dbf") || l == alvo + QStringLiteral(".db"))
            return dir.filePath(f);
    }
    return {};
}

// Only raw bytes are decoded; numbers, dates and texts already decoded pass unchanged. Trailing
// spaces, the padding of fixed-width fields, are cut, while leading ones stay.
QVariant textoDe(const QVariant& v) {
    if (v.typeId() != QMetaType::QByteArray)
        return v;
    QString t = deWindows1252(v.toByteArray());
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// A source value as the target column takes it: a number in a text column
// (a code kept as a number by the earlier system) as its digits.
QVariant paraColuna(const QVariant& v, bool colunaTexto) {
    if (!colunaTexto || v.isNull())
        return v;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A whole number below 1e15 fits qlonglong exactly and is written without point or
        // exponent, so 123.0 becomes "123"; 12.5 takes the line below and stays "12.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

}  // namespace

const QList<MapaTransferencia>& mapasTransferencia() {
    // Source names must be spelled as in the source files, apart from case: "numercao" is looked
    // up as written and goes to "numeracao". Correcting it here would make transferir stop with a
    // missing field.
    static const QList<MapaTransferencia> mapas = {
        mapa("Clientes", "cp0010", "C000007",
             "CODIGO;NOME;RUA;BAIRRO;CIDADE;UF;CEP;COMPLEMENTO;PESSOAi;TIPOSITUACAO;TELEFONE;FONETRAB;"
             "CELULAR;rG_rEGjUNTA;CPF_CGC;PAI;CONJUGE;PROFISSAO;EMPRESA;RENDA;LIMITE;REFERENCIA1;REFERENCIA2;"
             "CODFUNCIONARIO;DATA_CAD;OBS1;OBS2;OBS3;OBS4;OBS5;NASCIMENTO",
             "CODIGO;NOME;ENDERECO;BAIRRO;CIDADE;UF;CEP;COMPLEMENTO;TIPO;SITUACAO;TELEFONE1;TELEFONE2;"
             "CELULAR;RG;CPF;FILIACAO;CONJUGE;PROFISSAO;EMPRESA;RENDA;LIMITE;REF1;REF2;CODVENDEDOR;DATA_CADASTRO;"
             "OBS1;OBS2;OBS3;OBS4;OBS5;NASCIMENTO",
             "CODIGO;CODVENDEDOR"),
        mapa("Fornecedores", "cp0031", "C000009",
             "CODIGO;FORNECEDOR;RUA;BAIRRO;CIDADE;UF;CEP;COMPLEMENTO;TELEFONE1;TELEFONE2;FAX;"
             "CONTATO;CELULAR;EMAIL;HOMEPAGE;CGC;INSCESTADUAL;BANCO;AGENCIA;CONTACORRENTE;OBS;DATACAD",
             "CODIGO;NOME;ENDERECO;BAIRRO;CIDADE;UF;CEP;COMPLEMENTO;TELEFONE1;TELEFONE2;FAX;"
             "CONTATO1;CELULAR1;EMAIL;HOMEPAGE;CNPJ;IE;BANCO;AGENCIA;CONTA;OBS1;DATA",
             "CODIGO"),
        mapa("Funcionários", "cp0032", "C000008",
             "CODIGO;FUNCIONARIO;RUA;BAIRRO;CIDADE;UF;CEP;TELEFONE;CPF;RG;CTPS;CARGO;DATAADM;"
             "SALARIO;COMISSAOVISTA;NASCIMENTO",
             "CODIGO;NOME;ENDERECO;BAIRRO;CIDADE;UF;CEP;TELEFONE;CPF;RG;CTPS;FUNCAO;DATA_ADMISSAO;"
             "SALARIO;COMISSAO;NASCIMENTO",
             "CODIGO"),
        mapa("Marcas", "cp0046", "C000019", "CODIGO;MARCA", "CODIGO;NOME"),
        mapa("Cidades", "cp0042", "C000006", "CODIGO;CIDADE;UF;CEP", "CODIGO;CIDADE;UF;CEP"),
        mapa("Bancos", "cp0004", "C000013", "CODIGO;NOME", "NUMERO;BANCO"),
        mapa("Cfop", "cp0050", "C000030", "CFOP;NATUREZA;OBS1;OBS2", "CFOP;NATUREZA;OBS1;OBS2"),
        // the earlier screen passed the CFOP lists here, which neither contact
        // table has: the fields the two share by name are copied
        mapa("Agenda Telefônica", "cp0001", "C000034", "", ""),
        mapa("Plano de Contas", "cp0059", "C000035", "CODIGO;CONTA;CODTIPO", "CODIGO;CONTA;TIPO"),
        mapa("Contas a Receber", "cp0080", "C000049",
             "CODIGO;CODVENDA;CODVENDEDOR;CODCLIENTE;DATACOMPRA;VENCIMENTO;ULTIMOPGTO;VALORPARCELA;VALORPAGO;"
             "RESTANTE;SITUACAO",
             "CODIGO;CODVENDA;CODVENDEDOR;CODCLIENTE;DATA_EMISSAO;DATA_VENCIMENTO;DATA_PAGAMENTO;VALOR_ORIGINAL;"
             "VALOR_PAGO;VALOR_ATUAL;SITUACAO"),
        mapa("Região de Clientes", "cp0064", "C000005", "CODIGO;REGIAO", "CODIGO;REGIAO"),
        mapa("Grupos de Produtos", "cp0037", "C000017", "CODIGO;GRUPO", "CODIGO;GRUPO"),
        mapa("Cond.Pgto.", "cp0014", "C000015", "CODIGO;CONDPGTO;PARCELAS", "CODIGO;CONDPGTO;PARCELAS"),
        mapa("Cond.Pgto/Parcela", "cp0058", "C000016", "CODIGO;CODCONDPGTO;PARCELA;DIAS;PERCENTUAL;JURO",
             "CODIGO;CODCONDPGTO;NUMERO;DIAS;PERCENTUAL;JUROS"),
        mapa("Subgrupo", "cp0069", "C000018", "CODIGO;CODGRUPO;SUBGRUPO", "CODIGO;CODGRUPO;SUBGRUPO"),
        mapa("Produtos", "cp0060", "C000025",
             "CODIGO;referencia;PRODUTO;EMBALAGEM;DATA;CODGRUPO;CODSUBGRUPO;CODFORNECEDOR;CODMARCA;NOTAFISCAL;"
             "PRECOCUSTO;PRECOVENDA;ULTIMAVENDA;ESTOQUE;ESTOQUEMINIMO;ALIQUOTA;COMISSAO;BALANCA;CODRECEITA",
             "CODIGO;CODBARRA;PRODUTO;UNIDADE;DATA_CADASTRO;CODGRUPO;CODSUBGRUPO;CODFORNECEDOR;CODMARCA;NOTAFISCAL;"
             "PRECOCUSTO;PRECOVENDA;DATA_ULTIMAVENDA;ESTOQUE;ESTOQUEMINIMO;CODALIQUOTA;COMISSAO;USA_BALANCA;CODRECEITA",
             "CODIGO;CODGRUPO;CODSUBGRUPO;CODMARCA;CODFORNECEDOR"),
        mapa("Cheques", "cp0017", "C000040", "CODIGO;VENCIMENTO;T;CODCLIENTE;CLIENTE;BANCO;AGENCIA;CONTA;CHEQUE;VALOR",
             "CODIGO;VENCIMENTO;SITUACAO;CODCLIENTE;TITULAR;CODBANCO;AGENCIA;CONTA;NUMERO;VALOR"),
        mapa("Contas a Pagar", "cp0012", "C000046",
             "CODIGO;EMISSAO;VENCIMENTO;PGTO;CODCONTA;CODFORNECEDOR;VALOR;VALORPAGO;HISTORICO;SITUACAO;NOTAFISCAL",
             "CODIGO;DATA_EMISSAO;DATA_VENCIMENTO;DATA_PAGAMENTO;CODCONTA;CODFORNECEDOR;VALOR;VALORPAGO;HISTORICO;"
             "SITUACAO;CODNOTA"),
        // the source total fills both the cash part and the total
        mapa("Notas de Vendas", "cp0082", "C000048", "CODIGO;CODVENDEDOR;DATA;VALORTOTAL;VALORTOTAL;CODCLIENTE",
             "CODIGO;CODVENDEDOR;DATA;MEIO_DINHEIRO;TOTAL;CODCLIENTE"),
        mapa("Código de Barras", "codbarra", "C000055", "CODIGO;CODPRODUTO;CODBARRA", "CODIGO;CODPRODUTO;CODBARRA",
             "CODIGO;CODPRODUTO"),
        mapa("Grade dos Produtos", "CPGrade.db", "c000021", "codigo;codproduto;numercao;ESTOQUE",
             "codigo;codproduto;numeracao;ESTOQUE", "codigo;codproduto", true),
        mapa("Grade dos Grupos", "Numeros.DB", "c000020", "codigo;codSUBGRUPO;numercao", "codigo;codSUBGRUPO;numeracao",
             "codigo;codSUBGRUPO", true),
    };
    return mapas;
}

// botao is compared exactly, accents and case included, so a caller's text must equal the map's.
// The reference points into the static list and stays valid while the program runs.
const MapaTransferencia& mapaTransferencia(const QString& botao) {
    for (const MapaTransferencia& m : mapasTransferencia())
        if (m.botao == botao)
            return m;
    throw Erro(QStringLiteral("Transferência desconhecida: %1").arg(botao));
}

// Loads the whole table into memory. Each row in linhas holds its values in the order of campos,
// which lets transferir pick them by position.
TabelaOrigem lerTabelaOrigem(const QString& pasta, const QString& nome) {
    const QString arquivo = arquivoOrigem(pasta, nome);
    if (arquivo.isEmpty())
        throw Erro(QStringLiteral("%1: arquivo não encontrado em %2.").arg(nome, QDir::toNativeSeparators(pasta)));
    QByteArray cabecalho;
    {
        // The inner block closes this handle before the table reader opens the same file; the
        // first 2048 bytes are enough for telling the format.
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("%1: %2").arg(nome, f.errorString()));
        cabecalho = f.read(0x800);
    }
    TabelaOrigem t;
    try {
        if (ehDbf(cabecalho)) {
            const platform::TabelaDbf dbf(arquivo);
            for (const platform::CampoDbf& c : dbf.campos())
                t.campos << c.nome;
            for (int r = 0; r < dbf.registros(); ++r) {
                // dBASE only marks a deleted record and leaves it in the file, so it has to be
                // skipped here or it would come back as a live row.
                if (dbf.excluido(r))
                    continue;
                QList<QVariant> linha;
                // Character and memo fields are fetched as raw bytes so that textoDe does the
                // decoding; the other types come already converted by valor.
                for (const platform::CampoDbf& c : dbf.campos())
                    linha << ((c.tipo == 'C' || c.tipo == 'M') ? textoDe(dbf.bytes(r, c.nome)) : dbf.valor(r, c.nome));
                t.linhas << linha;
            }
        } else if (platform::ehParadox(cabecalho)) {
            const platform::TabelaParadox px(arquivo);
            t.campos = px.campos();
            for (int r = 0; r < px.registros(); ++r) {
                QList<QVariant> linha;
                for (const QVariant& v : px.linha(r))
                    linha << textoDe(v);
                t.linhas << linha;
            }
        } else {
            throw Erro(QStringLiteral("%1: o arquivo não é uma tabela dBASE nem Paradox.").arg(nome));
        }
    } catch (const platform::ErroDbf& e) {
        // The readers' own errors are turned into Erro with the table's name in front, so callers
        // need to know one type for both formats.
        throw Erro(QStringLiteral("%1: %2").arg(nome, e.texto()));
    } catch (const platform::ErroParadox& e) {
        throw Erro(QStringLiteral("%1: %2").arg(nome, e.texto()));
    }
    return t;
}

// Returns the number of rows inserted. The function calls neither a commit nor a rollback itself,
// so after a failing row the fate of those already inserted rests with the caller.
int transferir(db::Conexao& destino, const QString& pastaOrigem, const MapaTransferencia& mapa,
               const std::function<void(int, int)>& progresso) {
    const TabelaOrigem origem = lerTabelaOrigem(pastaOrigem, mapa.origem);
    const Estrutura estrutura = lerEstrutura(destino);
    // Upper case because the structure is looked up by that form; some maps write the table in
    // lower case, like "c000021".
    const QString tabela = mapa.destino.toUpper();
    if (!estrutura.tabelas.contains(tabela))
        throw Erro(QStringLiteral("A tabela %1 não existe no banco de destino.").arg(tabela));
    QHash<QString, bool> colunasTexto;  // by name in upper case
    for (const ColunaEstrutura& c : estrutura.tabelas.value(tabela))
        colunasTexto.insert(c.nome, c.tipo.startsWith(QLatin1String("VARCHAR")) || c.tipo.startsWith(QLatin1String("CHAR")));

    // posicoes[i] is the place in the source row of the value for colunas[i]; the two lists must
    // grow together.
    QList<int> posicoes;
    QStringList colunas;
    // Without a field list, each source field whose name the target also has is copied, and the
    // others are passed over silently. With a list, a missing source field stops the transfer
    // before any insert.
    if (mapa.camposOrigem.isEmpty()) {
        for (int i = 0; i < origem.campos.size(); ++i)
            if (colunasTexto.contains(origem.campos[i].toUpper())) {
                posicoes << i;
                colunas << origem.campos[i].toUpper();
            }
    } else {
        for (int i = 0; i < mapa.camposOrigem.size(); ++i) {
            int p = -1;
            // The search ends at the first field of that name. A source field may be listed twice:
            // VALORTOTAL gives the same position for MEIO_DINHEIRO and TOTAL.
            for (int j = 0; j < origem.campos.size() && p < 0; ++j)
                if (origem.campos[j].compare(mapa.camposOrigem[i], Qt::CaseInsensitive) == 0)
                    p = j;
            if (p < 0)
                throw Erro(QStringLiteral("%1: o campo %2 não existe.").arg(mapa.origem, mapa.camposOrigem[i]));
            posicoes << p;
            colunas << mapa.camposDestino[i].toUpper();
        }
    }
    if (colunas.isEmpty())
        throw Erro(QStringLiteral("%1: nenhum campo em comum com a tabela %2.").arg(mapa.origem, tabela));
    QList<bool> zerar;
    // Worked out once per column, in the order of colunas, so the row loop does not search the
    // names again.
    for (const QString& c : colunas)
        zerar << mapa.zerar.contains(c, Qt::CaseInsensitive);

    QStringList nomes, marcas;
    for (int i = 0; i < colunas.size(); ++i) {
        // A quoted name is matched exactly as written, which is why colunas was brought to upper
        // case above.
        nomes << QLatin1Char('"') + colunas[i] + QLatin1Char('"');
        marcas << QStringLiteral(":c%1").arg(i);
    }
    // One statement serves all the rows. Its markers :c0, :c1 and so on follow the order of
    // colunas, so param(i) below fills column i.
    db::Consulta insere(destino, QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(tabela, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
    const int total = int(origem.linhas.size());
    int feitas = 0;
    for (const QList<QVariant>& linha : origem.linhas) {
        for (int i = 0; i < colunas.size(); ++i) {
            QVariant v = paraColuna(linha.at(posicoes[i]), colunasTexto.value(colunas[i]));
            // A null stays null and is not padded into a code. Otherwise a numeric 12 for a text
            // column is "12" after paraColuna and "000012" here.
            if (zerar[i] && !v.isNull())
                v = zerarcodigo(v.toString().trimmed(), 6);
            insere.param(i, v);
        }
        try {
            insere.executar();
        } catch (const std::exception& e) {
            // The number counts from 1 over the rows read, so with deleted dBASE records before it
            // the row lies further on in the file.
            throw Erro(QStringLiteral("%1, registro %2: %3").arg(tabela).arg(feitas + 1).arg(QString::fromUtf8(e.what())));
        }
        ++feitas;
        if (progresso)
            progresso(feitas, total);
    }
    return feitas;
}

QString pastaOrigemTransferencia() {
    return caminhoConfigurado(QStringLiteral("TransferenciaOrigem"), QStringLiteral("C:\\nubravia"));
}

QString bancoDestinoTransferencia() {
    return caminhoConfigurado(QStringLiteral("TransferenciaDestino"), QStringLiteral("C:\\Lorvane\\server\\bd\\BASe.FDB"));
}

void limparMovimentoTemporario(db::Conexao& conexao, const QDate& ate, bool caixa, bool recebidas, bool vendas) {
    // the rows of the last day count whatever their time
    const QDateTime limite = ate.endOfDay();
    // Every statement passed in must contain :datax, the one parameter bound here.
    const auto apagar = [&](const char* sql) {
        db::Consulta q(conexao, QString::fromLatin1(sql));
        q.param(QStringLiteral("datax"), limite);
        q.executar();
    };
    if (caixa)
        apagar("delete from c000044 where data <= :datax");
    // Both conditions must hold: a row in another situacao stays, however old its due date.
    if (recebidas)
        apagar("delete from c000049 where data_vencimento <= :datax and situacao = 2");
    if (vendas)
        apagar("delete from c000048 where data <= :datax");
}

// A table name cannot be a bound parameter, so tabela goes into the SQL text as it is and must be
// a valid identifier. Null and empty codes both count as missing.
int contarItensSemCodigo(db::Conexao& conexao, const QString& tabela) {
    db::Consulta q(conexao, QStringLiteral("select count(*) from %1 where codigo is null or codigo = ''").arg(tabela));
    // A count without grouping yields one row even for an empty table, so the result is not
    // tested.
    q.proxima();
    return q.valor(0).toInt();
}

// Counts the rows without a code, draws that many codes through econexao2 and then hands them out
// one per row on conexao. Returns how many rows were really changed.
int codificarItensSemCodigo(db::Conexao& conexao, db::Conexao& econexao2, const QString& tabela) {
    const int n = contarItensSemCodigo(conexao, tabela);
    // Done before the test for zero, so the count's transaction is ended on both paths. Pending
    // changes of the caller on this connection would be undone with it.
    conexao.desfazer();
    if (n == 0)
        return 0;
    const QStringList codigos = codificaBloco(econexao2, QStringLiteral("000032"), n);
    return postarComResultado(conexao, [&] {
        // "rows 1" limits each run to one row, which then no longer meets the condition, so the
        // next code goes to another row. With three such rows and three codes the statement runs
        // three times.
        db::Consulta& q = conexao.preparada(
            QStringLiteral("update %1 set codigo = :codigo where codigo is null or codigo = '' rows 1").arg(tabela));
        // Adds up the affected rows instead of the codes: if another user has coded a row since
        // the count, a run changes nothing and the total is below n.
        int feitas = 0;
        for (const QString& c : codigos)
            feitas += q.param(0, c).executar();
        return feitas;
    });
}

}  // namespace core
