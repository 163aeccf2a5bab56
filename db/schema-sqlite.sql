-- The reading room's shared database, as far as the sign-in terminal uses it (SQLite form).
-- The room's management program owns the full schema; these are the columns the terminal reads
-- and writes, with the widths that the receipt relies on. Codes compare without regard to
-- letter case, as they do under SQL Server's default collation.

create table lib_duzhe (
  dz_id          varchar(10) not null collate nocase primary key,
  dz_dzlx        varchar(20),
  dz_in_time_b   varchar(5),
  dz_in_time_e   varchar(5),
  dz_in_week_1   integer,
  dz_in_week_2   integer,
  dz_in_week_3   integer,
  dz_in_week_4   integer,
  dz_in_week_5   integer,
  dz_in_week_6   integer,
  dz_in_week_7   integer,
  dz_day_times   integer
);

create table lib_people (
  pe_id           varchar(20) not null collate nocase primary key,
  pe_passwd       varchar(20),
  pe_mark         varchar(10),
  pe_sign         char(1),
  pe_leftamt      decimal(10,2),
  pe_logdate      datetime,
  pe_roomid       integer,
  pe_termno       varchar(10),
  pe_dzlx         varchar(10) collate nocase,
  pe_yktno        varchar(30) collate nocase,
  pe_shenfenzheng varchar(30) collate nocase,
  pe_name         varchar(20),
  pe_sex          varchar(4),
  pe_deptment     varchar(60),
  pe_telno        varchar(30),
  pe_address      varchar(100),
  pe_email        varchar(60),
  pe_cost         decimal(10,2),
  pe_bdate        date,
  pe_edate        date,
  pe_photo        blob,
  pe_remark       varchar(200)
);
create index ix_people_yktno on lib_people (pe_yktno);
create index ix_people_shenfenzheng on lib_people (pe_shenfenzheng);
create index ix_people_sign_room on lib_people (pe_sign, pe_roomid);

create table lib_computer (
  cp_code    varchar(10) not null collate nocase,
  cp_roomid  integer not null,
  cp_status  char(1),
  cp_ip      varchar(50) collate rtrim, -- an address of blanks is empty, as under SQL Server
  primary key (cp_roomid, cp_code)
);
create index ix_computer_room_status on lib_computer (cp_roomid, cp_status);

create table lib_arvik (
  ar_roomid    integer not null primary key,
  ar_name      varchar(40),
  ar_serverip  varchar(50) collate nocase
);
create index ix_arvik_serverip on lib_arvik (ar_serverip);

create table lib_canshub (
  cs_finecont_e     varchar(10),
  cs_heimingdan     integer,
  cs_maxcardbarlen  integer,
  cs_cardcut_right  integer,
  cs_card_ykt_all   integer,
  cs_signuse        varchar(10),
  cs_bkpath         varchar(200),
  cs_seconds        integer,
  cs_onebyone       varchar(10),
  cs_maxbookbarlen  integer,
  cs_barcut_right   integer
);

create table lib_canshub_e (
  cs_broadcastport  integer
);

create table lib_yikatong (
  yk_len        integer,
  yk_lenb       integer,
  yk_lene       integer,
  yk_cardsign   integer,
  yk_yktnosign  integer
);

create table ver_manage (
  vm_mess  varchar(60)
);

create table lib_user_e (
  us_code  varchar(20) not null collate nocase primary key,
  us_pass  varchar(20)
);

create table lib_xiaofei (
  xf_id     varchar(20) collate nocase,
  xf_bdate  datetime,
  xf_times  integer
);
create index ix_xiaofei_id_bdate on lib_xiaofei (xf_id, xf_bdate);

create table lib_heimingdan (
  hm_cardbar  varchar(20) collate nocase
);
create index ix_heimingdan_cardbar on lib_heimingdan (hm_cardbar);

create table lib_prtpingtiao (
  pt_id      char(12),
  pt_name    char(20),
  pt_type    char(4),
  pt_bdate   datetime,
  pt_edate   datetime,
  pt_roomid  integer,
  pt_termno  char(6),
  pt_times   float,
  pt_amount  float
);

create table lib_xuzhi (
  xz_text  text
);
