-- Export memoranda: one row per memorandum of an export invoice, and the
-- incoming invoices of the sender who supplied the goods exported. Text widths
-- are the entry screen's; what is copied in from wider columns (the carrier's
-- registration) is cut to them by the writer.
CREATE TABLE c000094 (
  CODIGO                     VARCHAR(6) NOT NULL,
  DATA                       DATE,
  MEMORANDO                  VARCHAR(6),
  NOTAFISCAL                 VARCHAR(6),
  NOTAFISCAL_MODELO          VARCHAR(10),
  NOTAFISCAL_SERIE           VARCHAR(10),
  NOTAFISCAL_DATA            DATE,
  DESPACHO                   VARCHAR(20),
  DESPACHO_DATA              DATE,
  REGISTRO                   VARCHAR(20),
  REGISTRO_DATA              DATE,
  CONHECIMENTO_EMBARQUE      VARCHAR(20),
  CONHECIMENTO_EMBARQUE_DATA DATE,
  ESTADO_FABRICANTE          VARCHAR(20),
  PAIS_DESTINO               VARCHAR(20),
  CODFORNECEDOR              VARCHAR(6),
  CONHECIMENTO               VARCHAR(6),
  CONHECIMENTO_MODELO        VARCHAR(10),
  CONHECIMENTO_SERIE         VARCHAR(10),
  CONHECIMENTO_DATA          DATE,
  TRANSPORTADOR_CODIGO       VARCHAR(6),
  TRANSPORTADOR_NOME         VARCHAR(50),
  TRANSPORTADOR_ENDERECO     VARCHAR(50),
  TRANSPORTADOR_BAIRRO       VARCHAR(20),
  TRANSPORTADOR_CIDADE       VARCHAR(30),
  TRANSPORTADOR_UF           VARCHAR(2),
  TRANSPORTADOR_PAIS         VARCHAR(20),
  TRANSPORTADOR_CNPJCPF      VARCHAR(20),
  TRANSPORTADOR_INSCRG       VARCHAR(20),
  SITUACAO                   VARCHAR(1),
  CONSTRAINT PK_C000094 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000094_DATA ON c000094 (DATA);

-- The sender's invoices of a memorandum, found by its number.
CREATE TABLE c000095 (
  MEMORANDO     VARCHAR(6),
  NOTAFISCAL    VARCHAR(6),
  NF_DATA       DATE,
  NF_MODELO     VARCHAR(10),
  NF_SERIE      VARCHAR(10),
  NF_QUANTIDADE DOUBLE PRECISION,
  NF_UNIDADE    VARCHAR(2)
);
CREATE INDEX IX_C000095_MEMORANDO ON c000095 (MEMORANDO);
