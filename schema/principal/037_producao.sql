-- Production: the formation of finished products, expense types and lines,
-- production batches, production orders and their items, and the grid
-- quantities of a document item (purchases and production runs).

-- One row per raw material of a finished product; the finished products are
-- the distinct (CODIGO, PRODUTO, UNIDADE_PRODUTO, PRECOCUSTO). A raw material
-- appears once per finished product. Widths follow c000025 so a product's name
-- and unit always fit.
CREATE TABLE c000079 (
  CODIGO               VARCHAR(6) NOT NULL,
  PRODUTO              VARCHAR(120),
  UNIDADE_PRODUTO      VARCHAR(2),
  CODPRODUTO           VARCHAR(6) NOT NULL,
  UNIDADE_MATERIAPRIMA VARCHAR(2),
  QUANTIDADE           DOUBLE PRECISION,
  CUSTO                DOUBLE PRECISION,
  PRECOCUSTO           DOUBLE PRECISION,
  TIPO                 VARCHAR(1),
  CFOP                 VARCHAR(5),
  CST                  VARCHAR(3),
  ALIQUOTA             DOUBLE PRECISION,
  CONSTRAINT PK_C000079 PRIMARY KEY (CODIGO, CODPRODUTO)
);
CREATE INDEX IX_C000079_PRODUTO ON c000079 (PRODUTO);

-- Expense types; PERCENTUAL is never 0.
CREATE TABLE c000090 (
  CODIGO     VARCHAR(6) NOT NULL,
  DESPESA    VARCHAR(40),
  PERCENTUAL DOUBLE PRECISION,
  CONSTRAINT PK_C000090 PRIMARY KEY (CODIGO)
);

-- Expense lines of a finished product (CODIGO), one per expense type.
CREATE TABLE c000091 (
  CODIGO         VARCHAR(6) NOT NULL,
  CODDESPESA     VARCHAR(6) NOT NULL,
  PERCENTUAL     DOUBLE PRECISION,
  VALOR          DOUBLE PRECISION,
  LOTE           VARCHAR(10),
  ORDEM_PRODUCAO VARCHAR(10),
  ANO            VARCHAR(4),
  CONSTRAINT PK_C000091 PRIMARY KEY (CODIGO, CODDESPESA)
);

-- Production batches. SITUACAO: 1 not processed, 2 processed. LANCAMENTO: the
-- code of the finished product's movement of the last run (c000032.CODIGO).
CREATE TABLE c000092 (
  LOTE           VARCHAR(10) NOT NULL,
  SITUACAO       INTEGER,
  CODPRODUTO     VARCHAR(6),
  UNIDADE        VARCHAR(2),
  FABRICACAO     TIMESTAMP,
  VALIDADE_MES   INTEGER,
  VALIDADE       TIMESTAMP,
  QUANTIDADE     DOUBLE PRECISION,
  VALOR          DOUBLE PRECISION,
  TECNICO        VARCHAR(20),
  REG_TECNICO    VARCHAR(20),
  REG_ANVISA     VARCHAR(20),
  LAUDO_TECNICO  VARCHAR(200),
  OBSERVACAO     VARCHAR(200),
  LANCAMENTO     VARCHAR(10),
  HORA           VARCHAR(8),
  CODSETOR       VARCHAR(6),
  ANO            VARCHAR(4),
  ORDEM_PRODUCAO VARCHAR(10),
  CODTECNICO     VARCHAR(6),
  CODNFENTRADA   VARCHAR(10),
  CODNFSAIDA     VARCHAR(10),
  CFOP           VARCHAR(5),
  CST            VARCHAR(3),
  CONSTRAINT PK_C000092 PRIMARY KEY (LOTE)
);
CREATE INDEX IX_C000092_CODPRODUTO ON c000092 (CODPRODUTO);
CREATE INDEX IX_C000092_FABRICACAO ON c000092 (FABRICACAO);

-- Production orders. SITUACAO: 1 open. Two workstations can compute the same
-- next order number: the unique key makes the second one draw again.
CREATE TABLE c000126 (
  CODIGO             VARCHAR(10) NOT NULL,
  PEDIDO             VARCHAR(10) NOT NULL,
  LOTE               VARCHAR(20),
  CODCLIENTE         VARCHAR(10) NOT NULL,
  DATA_PEDIDO        TIMESTAMP,
  DATA_ENTREGA       TIMESTAMP,
  CONDICAO_PAGAMENTO VARCHAR(100),
  RESPONSAVEL        VARCHAR(100),
  CODREPRESENTANTE   VARCHAR(10),
  VALOR              DOUBLE PRECISION,
  OBS1               VARCHAR(100),
  OBS2               VARCHAR(100),
  OBS3               VARCHAR(100),
  OBS4               VARCHAR(100),
  OBS5               VARCHAR(100),
  SITUACAO           INTEGER,
  CONSTRAINT PK_C000126 PRIMARY KEY (CODIGO),
  CONSTRAINT UK_C000126_PEDIDO UNIQUE (PEDIDO)
);
CREATE INDEX IX_C000126_SITUACAO ON c000126 (SITUACAO);

-- Items of a production order (PEDIDO: the order's number).
CREATE TABLE c000127 (
  CODIGO     VARCHAR(10) NOT NULL,
  PEDIDO     VARCHAR(10) NOT NULL,
  ITEM       INTEGER,
  CODPRODUTO VARCHAR(6),
  REFERENCIA VARCHAR(30),
  COR        VARCHAR(30),
  TAMANHO    VARCHAR(20),
  QUANTIDADE INTEGER,
  VALOR      DOUBLE PRECISION,
  DESCONTO   DOUBLE PRECISION,
  TOTAL      DOUBLE PRECISION,
  CONSTRAINT PK_C000127 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000127_PEDIDO ON c000127 (PEDIDO, ITEM);

-- Grid quantities of a document item, one row per grid entry (c000021).
-- A purchase writes CODNOTA as the supplier's code followed by the note's code
-- and CODITEM as the item's entry key (c000088.CODLANCAMENTO); a production run
-- leaves CODNOTA empty and writes the finished product's movement code.
CREATE TABLE c000033 (
  CODIGO     VARCHAR(6) NOT NULL,
  CODPRODUTO VARCHAR(6),
  CODNOTA    VARCHAR(20),
  CODITEM    VARCHAR(20),
  CODGRADE   VARCHAR(6),
  QTDE       DOUBLE PRECISION,
  CONSTRAINT PK_C000033 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000033_CODITEM ON c000033 (CODITEM);
